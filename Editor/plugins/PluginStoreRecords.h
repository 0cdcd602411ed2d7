// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The files of the plugin store as values: "registry.json" holds a format and
// one record per installed payload folder, keyed by the folder's name; a
// record is the Base64 of the JSON of one entry (the folder's UUID and the
// installed plugin). Used by PluginStore only.
#include <QByteArray>
#include <QString>
#include <QUuid>
#include <QtGlobal>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "Editor/plugins/InstalledPlugin.h"
#include "Editor/plugins/JSONDecoder.h"
#include "Editor/plugins/JSONValue.h"

namespace nv::pluginstore {

inline constexpr qsizetype registryBytes = 4194304;  // "registry.json", read and written
inline constexpr qsizetype entryBytes = 131072;      // the JSON inside one record

// What a record holds in place of a value that is not a JSON string: text
// that is not Base64, so the record alone fails.
inline constexpr QLatin1StringView invalidRecordText{"!invalid-record"};

struct Entry {
  QUuid directory;  // names the payload folder, in its canonical text
  InstalledPlugin installed;

  // {"directory", "installed": {"manifest", "generation", "enabled",
  // "contentHash", "source"}}; reading needs all and ignores other members.
  JSONValue toJSON() const;
  static Entry decode(const JSONDecoder& decoder);

  friend bool operator==(const Entry&, const Entry&) = default;
};

struct Record {
  QString encoded;  // Base64 of the entry's JSON
  friend bool operator==(const Record&, const Record&) = default;
};

struct Registry {
  qint64 format = 1;
  std::map<QString, Record> records;  // keyed by the canonical text of the entry's directory

  // {"format": 1, "records": {key: text}}, keys in ascending order.
  QByteArray encode() const;
  // Strict JSON within registryBytes; "format" is read first and anything
  // but 1 fails with "incompatible-store" before the records are looked at.
  static Registry decode(QByteArrayView bytes);
};

// The entry of a record: strict Base64, then strict JSON within entryBytes.
// Throws "invalid-record" for text that is not Base64, else the JSON error.
Entry decodeRecord(const Record& record);
// The record of an entry; "store-limit" when its JSON exceeds entryBytes.
Record encodeRecord(const Entry& entry);

// The records whose entry decodes and names `id`, healthy or not, in key
// order; records that do not decode are passed over.
std::vector<std::pair<QString, Entry>> claimingRecords(const Registry& registry, const QString& id);

// The status of "registry.json" in the folder: 0 or the errno of fstatat
// without following a link. Tests replace it to see other failures.
using RegistryStat = int (*)(int dirFd);
RegistryStat& registryStat();

}  // namespace nv::pluginstore
