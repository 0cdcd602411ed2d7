#include "Platform/files/UserDefaults.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include "Platform/files/FileManager.h"
#include "Platform/files/FileWriting.h"
#include "Platform/files/Paths.h"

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

}  // namespace

UserDefaults::UserDefaults(QString file) : file_(std::move(file)) {}
UserDefaults::~UserDefaults() = default;

QString UserDefaults::path(const QString& name) {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/norvel/") + name +
         QStringLiteral(".json");
}

std::unique_ptr<UserDefaults> UserDefaults::suite(const QString& name) {
  std::unique_ptr<UserDefaults> defaults(new UserDefaults(path(name)));
  if (const auto bytes = readWholeFile(defaults->file_, true)) {
    const QJsonObject object = QJsonDocument::fromJson(bytes.value()).object();
    for (auto it = object.begin(); it != object.end(); ++it) {
      if (const auto value = decode(it.value())) defaults->values_.insert(it.key(), *value);
    }
  }
  return defaults;
}

std::unique_ptr<UserDefaults> UserDefaults::inMemory() { return std::unique_ptr<UserDefaults>(new UserDefaults({})); }

std::optional<QVariant> UserDefaults::object(const QString& key) const {
  const auto found = values_.constFind(key);
  if (found == values_.cend()) return std::nullopt;
  return *found;
}

bool UserDefaults::set(const QVariant& value, const QString& key) {
  if (!encode(value)) return false;
  values_.insert(key, value);
  save();
  return true;
}

void UserDefaults::remove(const QString& key) {
  if (values_.remove(key)) save();
}

void UserDefaults::save() const {
  if (file_.isEmpty()) return;
  QJsonObject object;
  for (auto it = values_.cbegin(); it != values_.cend(); ++it) object.insert(it.key(), *encode(it.value()));
  FileManager::defaultManager().createDirectory(paths::deletingLastComponent(file_), true);
  writeAtomically(file_, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

}  // namespace nv::platform
