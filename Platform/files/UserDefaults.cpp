#include "Platform/files/UserDefaults.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <algorithm>
#include <vector>

#include "Platform/files/FileManager.h"
#include "Platform/files/FileWriting.h"
#include "Platform/files/Paths.h"
#include "Platform/runtime/ApplicationIdentifier.h"
#include "Platform/text/NumberText.h"

namespace nv::platform {

namespace {

// Each value as {"type": ..., "value": ...}; integers as decimal text so
// that none loses digits.
std::optional<QJsonValue> encode(const QVariant& value) {
  const auto tagged = [](const char* type, QJsonValue v) {
    return QJsonObject{{QStringLiteral("type"), QLatin1String(type)}, {QStringLiteral("value"), v}};
  };
  switch (value.typeId()) {
    case QMetaType::Bool:
      return tagged("bool", value.toBool());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
      return tagged("integer", QString::number(value.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
      return tagged("double", value.toDouble());
    case QMetaType::QString:
      return tagged("string", value.toString());
    case QMetaType::QByteArray:
      return tagged("data", QString::fromLatin1(value.toByteArray().toBase64()));
    case QMetaType::QDateTime:
      return tagged("date", value.toDateTime().toUTC().toString(Qt::ISODateWithMs));
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
      QJsonArray array;
      for (const QVariant& element : value.toList()) {
        const auto encoded = encode(element);
        if (!encoded) return std::nullopt;
        array.append(*encoded);
      }
      return tagged("array", array);
    }
    case QMetaType::QVariantMap: {
      QJsonObject object;
      const QVariantMap map = value.toMap();
      for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const auto encoded = encode(it.value());
        if (!encoded) return std::nullopt;
        object.insert(it.key(), *encoded);
      }
      return tagged("dictionary", object);
    }
    default:
      return std::nullopt;
  }
}

std::optional<QVariant> decode(const QJsonValue& json) {
  const QJsonObject object = json.toObject();
  const QString type = object.value(QStringLiteral("type")).toString();
  const QJsonValue value = object.value(QStringLiteral("value"));
  if (type == u"bool" && value.isBool()) return QVariant(value.toBool());
  if (type == u"integer" && value.isString()) {
    bool ok = false;
    const qlonglong number = value.toString().toLongLong(&ok);
    if (ok) return QVariant(number);
  }
  if (type == u"double" && value.isDouble()) return QVariant(value.toDouble());
  if (type == u"string" && value.isString()) return QVariant(value.toString());
  if (type == u"data" && value.isString()) return QVariant(QByteArray::fromBase64(value.toString().toLatin1()));
  if (type == u"date" && value.isString()) {
    const QDateTime date = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    if (date.isValid()) return QVariant(date);
  }
  if (type == u"array" && value.isArray()) {
    QVariantList list;
    for (const QJsonValue& element : value.toArray()) {
      const auto decoded = decode(element);
      if (!decoded) return std::nullopt;
      list.append(*decoded);
    }
    return QVariant(list);
  }
  if (type == u"dictionary" && value.isObject()) {
    QVariantMap map;
    const QJsonObject members = value.toObject();
    for (auto it = members.begin(); it != members.end(); ++it) {
      const auto decoded = decode(it.value());
      if (!decoded) return std::nullopt;
      map.insert(it.key(), *decoded);
    }
    return QVariant(map);
  }
  return std::nullopt;
}

// The values of a suite file; empty when it is missing or unreadable.
QVariantMap readSuiteFile(const QString& file) {
  QVariantMap values;
  if (const auto bytes = readWholeFile(file, true)) {
    const QJsonObject object = QJsonDocument::fromJson(bytes.value()).object();
    for (auto it = object.begin(); it != object.end(); ++it) {
      if (const auto value = decode(it.value())) values.insert(it.key(), *value);
    }
  }
  return values;
}

// The suites open in this process, oldest first.
std::vector<const UserDefaults*>& openSuites() {
  static std::vector<const UserDefaults*> suites;
  return suites;
}

bool isNumber(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Double:
    case QMetaType::Float:
      return true;
    default:
      return false;
  }
}

}  // namespace

UserDefaults::UserDefaults(QString name, QString file) : name_(std::move(name)), file_(std::move(file)) {
  openSuites().push_back(this);
}

UserDefaults::~UserDefaults() { std::erase(openSuites(), this); }

QString UserDefaults::path(const QString& name) {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/norvel/") + name +
         QStringLiteral(".json");
}

std::unique_ptr<UserDefaults> UserDefaults::suite(const QString& name) {
  if (name.isEmpty() || QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).isEmpty()) {
    return nullptr;
  }
  std::unique_ptr<UserDefaults> defaults(new UserDefaults(name, path(name)));
  defaults->values_ = readSuiteFile(defaults->file_);
  return defaults;
}

std::unique_ptr<UserDefaults> UserDefaults::inMemory(const QString& name) {
  return std::unique_ptr<UserDefaults>(new UserDefaults(name, {}));
}

UserDefaults& UserDefaults::standard() {
  // Never destroyed: readers may outlive the application object.
  static UserDefaults* const standard = [] {
    const QString name = applicationIdentifier();
    auto defaults = suite(name);
    return (defaults ? std::move(defaults) : inMemory(name)).release();
  }();
  return *standard;
}

std::optional<QVariant> UserDefaults::object(const QString& key) const {
  const auto found = values_.constFind(key);
  if (found == values_.cend()) return std::nullopt;
  return *found;
}

bool UserDefaults::set(const QVariant& value, const QString& key) {
  if (!encode(value)) return false;
  const auto found = values_.constFind(key);
  // A value of another type is a change even where QVariant calls it equal.
  if (found != values_.cend() && found->typeId() == value.typeId() && *found == value) return true;
  values_.insert(key, value);
  save();
  emit changed(key);
  return true;
}

void UserDefaults::remove(const QString& key) {
  if (!values_.remove(key)) return;
  save();
  emit changed(key);
}

std::optional<QString> UserDefaults::string(const QString& key) const {
  const auto found = values_.constFind(key);
  if (found == values_.cend()) return std::nullopt;
  switch (found->typeId()) {
    case QMetaType::QString:
      return found->toString();
    case QMetaType::Bool:
      return found->toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
    case QMetaType::Float: {
      QString text = formatDouble(found->toDouble());
      if (text.endsWith(u".0")) text.chop(2);
      return text;
    }
    default:
      if (isNumber(*found)) return QString::number(found->toLongLong());
      return std::nullopt;
  }
}

double UserDefaults::doubleValue(const QString& key) const {
  const auto found = values_.constFind(key);
  if (found == values_.cend()) return 0;
  if (isNumber(*found) || found->typeId() == QMetaType::Bool) return found->toDouble();
  if (found->typeId() == QMetaType::QString) return parseDouble(found->toString().trimmed()).value_or(0);
  return 0;
}

bool UserDefaults::boolValue(const QString& key) const {
  const auto found = values_.constFind(key);
  if (found == values_.cend()) return false;
  if (found->typeId() == QMetaType::Bool) return found->toBool();
  if (isNumber(*found)) return found->toDouble() != 0;
  if (found->typeId() == QMetaType::QString) {
    const QString text = found->toString().trimmed();
    if (text.compare(u"true", Qt::CaseInsensitive) == 0 || text.compare(u"yes", Qt::CaseInsensitive) == 0) {
      return true;
    }
    return parseDouble(text).value_or(0) != 0;
  }
  return false;
}

std::optional<QVariantMap> UserDefaults::persistentDomain(const QString& name) const {
  if (name.isEmpty()) return std::nullopt;
  QVariantMap values;
  const auto& suites = openSuites();
  const auto open =
      std::find_if(suites.rbegin(), suites.rend(), [&](const UserDefaults* s) { return s->name_ == name; });
  if (name == name_) {
    values = values_;
  } else if (open != suites.rend()) {
    values = (*open)->values_;
  } else if (!QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).isEmpty()) {
    values = readSuiteFile(path(name));
  }
  if (values.isEmpty()) return std::nullopt;
  return values;
}

void UserDefaults::save() const {
  if (file_.isEmpty()) return;
  QJsonObject object;
  for (auto it = values_.cbegin(); it != values_.cend(); ++it) object.insert(it.key(), *encode(it.value()));
  FileManager::defaultManager().createDirectory(paths::deletingLastComponent(file_), true);
  writeAtomically(file_, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

}  // namespace nv::platform
