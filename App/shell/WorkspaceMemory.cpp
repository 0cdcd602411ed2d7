// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/shell/WorkspaceMemory.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "App/editorwindow/SettingsVocabulary.h"
#include "Platform/files/FileManager.h"
#include "Platform/files/Paths.h"
#include "Platform/files/StoredValues.h"
#include "Platform/runtime/MainThread.h"

namespace nv::WorkspaceMemory {

namespace {

// Turns the stored JSON into entries and back, reading the whole record for each call. Both public
// operations go through readMemoryRecord, which checks every member, and both find a folder by its
// canonical path, so different spellings of one path share an entry. A write is a full cycle:
// read, insert, prune, store.
QString memoryDocumentMember() { return QStringLiteral("document"); }
QString memoryExpandedMember() { return QStringLiteral("expanded"); }

// An entry object: "expanded" an array of texts, "document" a text when
// present (null reads as absent); other members ignored.
std::optional<Entry> decodeMemoryEntry(const QJsonValue& value) {
  if (!value.isObject()) return std::nullopt;
  const QJsonObject object = value.toObject();
  Entry entry;
  const QJsonValue document = object.value(memoryDocumentMember());
  if (document.isString()) {
    entry.document = document.toString();
  } else if (!document.isUndefined() && !document.isNull()) {
    return std::nullopt;
  }
  const QJsonValue expanded = object.value(memoryExpandedMember());
  // Unlike the document, this member is required: an entry without it fails to decode, and with it
  // the whole record.
  if (!expanded.isArray()) return std::nullopt;
  for (const QJsonValue& path : expanded.toArray()) {
    if (!path.isString()) return std::nullopt;
    entry.expanded.append(path.toString());
  }
  return entry;
}

QJsonObject encodeMemoryEntry(const Entry& entry) {
  QJsonObject object;
  if (entry.document) object.insert(memoryDocumentMember(), *entry.document);
  // Written even when the list is empty, because the decoder rejects an entry that lacks it.
  object.insert(memoryExpandedMember(), QJsonArray::fromStringList(entry.expanded));
  return object;
}

// The whole record as entry objects, rebuilt from what decoded; none when
// there is none or any part of it does not decode.
std::optional<QJsonObject> readMemoryRecord(const platform::UserDefaults& defaults) {
  const std::optional<QByteArray> data = platform::storedData(defaults, key());
  if (!data) return std::nullopt;
  QJsonParseError error;
  const QJsonDocument json = QJsonDocument::fromJson(*data, &error);
  if (error.error != QJsonParseError::NoError || !json.isObject()) return std::nullopt;
  const QJsonObject stored = json.object();
  QJsonObject record;
  for (auto it = stored.begin(); it != stored.end(); ++it) {
    const std::optional<Entry> entry = decodeMemoryEntry(it.value());
    if (!entry) return std::nullopt;
    record.insert(it.key(), encodeMemoryEntry(*entry));
  }
  return record;
}

// Brings `record` down to `limit` members: every member whose folder is
// gone first, then others in the record's key order, passing over `kept`.
void pruneMemory(QJsonObject& record, const QString& kept) {
  // At or below the limit nothing is checked on disk, so a folder that is missing for a while
  // keeps its entry until the record overflows.
  if (record.size() <= limit) return;
  platform::FileManager& files = platform::FileManager::defaultManager();
  // keys() returns a separate list, so removing members during the loop is fine. This pass does
  // not stop at the limit: 41 members with 3 folders gone become 38.
  for (const QString& folder : record.keys()) {
    if (!files.itemExists(folder)) record.remove(folder);
  }
  // Runs down only as far as needed: 41 members with every folder present lose the first key that
  // is not `kept`, and the size check then ends the loop at 40.
  for (const QString& folder : record.keys()) {
    if (record.size() <= limit) break;
    if (folder != kept) record.remove(folder);
  }
}

}  // namespace

QString key() { return settingskeys::workspaceMemory().key(); }

QString folderKey(const QString& folder) { return platform::paths::canonical(folder); }

std::optional<Entry> entry(const QString& folder, const platform::UserDefaults& defaults) {
  Q_ASSERT(platform::isMainThread());
  const std::optional<QJsonObject> record = readMemoryRecord(defaults);
  if (!record) return std::nullopt;
  const QJsonValue found = record->value(folderKey(folder));
  if (found.isUndefined()) return std::nullopt;
  return decodeMemoryEntry(found);
}

void record(const std::optional<QString>& document, const QStringList& expanded, const QString& folder,
            platform::UserDefaults& defaults) {
  Q_ASSERT(platform::isMainThread());
  QJsonObject record = readMemoryRecord(defaults).value_or(QJsonObject());
  const QString folderPath = folderKey(folder);
  record.insert(folderPath, encodeMemoryEntry({document, expanded}));
  // Pruning follows the insertion so that the new entry is counted: a full record of 40 grows to
  // 41 and is cut back before it is stored.
  pruneMemory(record, folderPath);
  defaults.set(QJsonDocument(record).toJson(QJsonDocument::Compact), key());
}

}  // namespace nv::WorkspaceMemory
