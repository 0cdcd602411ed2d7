// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/files/SuiteFileFormat.h"

#include <sys/stat.h>

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>
#include <cmath>

#include "Platform/files/FileWriting.h"

namespace nv::platform::suiteformat {

// Turns settings values into tagged JSON and back, and reads suite files from disk. encode and
// decode mirror each other and call themselves for lists and maps, where one bad element fails the
// whole container. decodeAll is more lenient at the top level and drops just the members that
// fail. readSuiteFile checks size, encoding and JSON form in turn before it hands over an object,
// and readSuiteOrBackup turns to the backup when that file is unreadable.
std::optional<QJsonValue> encode(const QVariant& value) {
  // An integer 16 becomes {"type": "integer", "value": "16"}.
  const auto tagged = [](const char* type, QJsonValue v) {
    return QJsonObject{{QStringLiteral("type"), QLatin1String(type)}, {QStringLiteral("value"), v}};
  };
  switch (value.typeId()) {
    case QMetaType::Bool:
      return tagged("bool", value.toBool());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
      // A JSON reader that holds numbers as doubles would turn 9007199254740993 into
      // 9007199254740992; text avoids that. The three integer types share one tag, so an Int comes
      // back from decode as a LongLong.
      return tagged("integer", QString::number(value.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
      // JSON has no form for infinities or NaN.
      if (!std::isfinite(value.toDouble())) return std::nullopt;
      return tagged("double", value.toDouble());
    case QMetaType::QString:
      return tagged("string", value.toString());
    case QMetaType::QByteArray:
      // JSON strings hold text, so arbitrary bytes go in as Base64.
      return tagged("data", QString::fromLatin1(value.toByteArray().toBase64()));
    case QMetaType::QDateTime:
      // Dates are stored in UTC to the millisecond; the original time zone is not kept.
      return tagged("date", value.toDateTime().toUTC().toString(Qt::ISODateWithMs));
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
      QJsonArray array;
      // A QStringList is encoded through its variant form and so comes back from decode as a
      // QVariantList.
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
    // Refusing unknown types here is also what makes UserDefaults::set refuse them.
    default:
      return std::nullopt;
  }
}

std::optional<QVariant> decode(const QJsonValue& json) {
  // A JSON value that is not an object gives an empty object here, so its type matches none of the
  // cases and the result is none.
  const QJsonObject object = json.toObject();
  const QString type = object.value(QStringLiteral("type")).toString();
  const QJsonValue value = object.value(QStringLiteral("value"));
  if (type == u"bool" && value.isBool()) return QVariant(value.toBool());
  if (type == u"integer" && value.isString()) {
    bool ok = false;
    const qlonglong number = value.toString().toLongLong(&ok);
    // Text that is no number, or one past the 64-bit range such as "9223372036854775808", falls
    // through to the final none.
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

QVariantMap decodeAll(const QJsonObject& object) {
  QVariantMap values;
  for (auto it = object.begin(); it != object.end(); ++it) {
    // A failing member is skipped alone; the caller still holds it in its JSON object.
    if (const auto value = decode(it.value())) values.insert(it.key(), *value);
  }
  return values;
}

SuiteRead readSuiteFile(const QString& path) {
  const auto unreadable = [](QString problem) {
    return SuiteRead{SuiteRead::Status::unreadable, {}, std::move(problem)};
  };
  struct stat info {};
  // Looking at the size first keeps an oversized file out of memory. Exactly 4194304 bytes is
  // still accepted, and a failed stat is left for the read below to report.
  if (::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode) &&
      info.st_size > maximumFileSize) {
    return unreadable(QStringLiteral("larger than 4 MiB"));
  }
  const FileResult<QByteArray> bytes = readWholeFile(path, true);
  if (!bytes) {
    // The default SuiteRead has the status missing, which callers treat as an empty suite and not
    // as damage.
    if (bytes.error().isNoSuchFile()) return {};
    return unreadable(bytes.error().localizedDescription());
  }
  // The size may have grown between the look and the read.
  if (bytes.value().size() > maximumFileSize) return unreadable(QStringLiteral("larger than 4 MiB"));
  QStringDecoder utf8(QStringDecoder::Utf8);
  // The text itself is not used: decoding is what sets the error state that the next line asks
  // for.
  [[maybe_unused]] const QString text = utf8(bytes.value());
  if (utf8.hasError()) return unreadable(QStringLiteral("not UTF-8 text"));
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(bytes.value(), &error);
  if (error.error != QJsonParseError::NoError) return unreadable(QStringLiteral("not JSON: ") + error.errorString());
  if (!document.isObject()) return unreadable(QStringLiteral("its top level is not an object"));
  return SuiteRead{SuiteRead::Status::readable, document.object(), {}};
}

QString backupPath(const QString& path) { return path + QStringLiteral(".bak"); }

SuiteRead readSuiteOrBackup(const QString& path) {
  SuiteRead read = readSuiteFile(path);
  // A missing file is returned as missing without a look at the backup, so deleting a suite's file
  // does not bring back its old values.
  if (read.status != SuiteRead::Status::unreadable) return read;
  SuiteRead backup = readSuiteFile(backupPath(path));
  return backup.status == SuiteRead::Status::readable ? backup : SuiteRead{};
}

}  // namespace nv::platform::suiteformat
