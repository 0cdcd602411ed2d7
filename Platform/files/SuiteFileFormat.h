// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The form of a settings suite file: a JSON object whose members are tagged
// values {"type": ..., "value": ...}; integers as decimal text so that none
// loses digits.
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace nv::platform::suiteformat {

// The tagged form of `value`; none for a type the form cannot hold or a
// number that is not finite.
std::optional<QJsonValue> encode(const QVariant& value);
// The value of a tagged form; none when it does not decode.
std::optional<QVariant> decode(const QJsonValue& json);
// Every member of `object` that decodes.
QVariantMap decodeAll(const QJsonObject& object);

// The largest file read as a suite.
constexpr qint64 maximumFileSize = 4 * 1024 * 1024;

struct SuiteRead {
  enum class Status { missing, readable, unreadable };
  Status status = Status::missing;
  QJsonObject object;  // when readable
  QString problem;     // when unreadable: why
};

// The file at `path` (a link is followed): missing, readable as an object,
// or unreadable (too large, not UTF-8, not JSON, not an object, or an error
// other than its absence).
SuiteRead readSuiteFile(const QString& path);
// The backup beside a suite file.
QString backupPath(const QString& path);
// The file at `path` when it is not unreadable, else its backup when that is
// readable, else nothing (missing).
SuiteRead readSuiteOrBackup(const QString& path);

}  // namespace nv::platform::suiteformat
