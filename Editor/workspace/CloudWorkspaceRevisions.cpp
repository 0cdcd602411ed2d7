// SPDX-License-Identifier: GPL-3.0-or-later
// Loading and saving through the revision store: listing a slot folder's
// records, finding the heads, and offering the diverging versions.
#include <QCryptographicHash>
#include <QSet>
#include <algorithm>

#include "Editor/workspace/CloudDocumentSnapshot.h"
#include "Editor/workspace/CloudWorkspace.h"
#include "Editor/workspace/SecurityScopedAccess.h"
#include "Platform/files/FileCoordinator.h"
#include "Platform/files/FileManager.h"
#include "Platform/files/FileWriting.h"
#include "Platform/text/Uuid.h"

namespace nv {

using platform::FileError;
using platform::FileErrorCode;
using platform::FileResult;

namespace {

// Turns the records in a slot folder into a snapshot of a document, and adds a record when the
// document is saved. revisions reads and checks the records, heads drops those that others descend
// from, and versionsFor reduces the rest to distinct texts. load feeds the file's bytes through
// this chain by way of snapshot. performSave writes the record before the document, so a failed
// document write leaves the text in the store, where a repeated save finds it.
constexpr QStringView placeholderSuffix = u".icloud";

// One version per distinct text among the heads (newest first), with the
// file's bytes in front when no head holds them; fewer than two is none.
QList<CloudDocumentVersion> versionsFor(const QList<CloudRevision>& heads, const QByteArray& fileBytes) {
  QList<CloudDocumentVersion> versions;
  // Relies on the heads being newest first: of several heads with the same text, the newest gives
  // the id and the time.
  for (const CloudRevision& head : heads) {
    const bool seen = std::any_of(versions.begin(), versions.end(),
                                  [&](const CloudDocumentVersion& v) { return v.data == head.data; });
    if (!seen) versions.append({uuidString(head.id), head.data, head.modified});
  }
  const bool fileKept =
      std::any_of(versions.begin(), versions.end(), [&](const CloudDocumentVersion& v) { return v.data == fileBytes; });
  if (!fileKept) {
    // The file's bytes have no record among the heads, so their digest serves as an id that stays
    // the same while the bytes do.
    const QByteArray digest = QCryptographicHash::hash(fileBytes, QCryptographicHash::Sha256).toHex();
    versions.prepend({QString::fromLatin1(digest), fileBytes, std::nullopt});
  }
  // A single text means nothing diverges. Two heads "a" with a file "a" give one version and so
  // none; with a file "b" they give "b" and "a".
  if (versions.size() < 2) versions.clear();
  return versions;
}

// The order of ancestors carries no meaning, so they are compared as sets.
QSet<QUuid> asSet(const QList<QUuid>& uuids) { return QSet<QUuid>(uuids.begin(), uuids.end()); }

}  // namespace

FileResult<QList<CloudRevision>> CloudWorkspace::revisions(const QString& slotFolder, const QString& path) const {
  platform::FileManager& files = platform::FileManager::defaultManager();
  // No slot folder means no record has been kept for this document yet, which is not an error.
  if (!files.fileExists(slotFolder)) return QList<CloudRevision>{};
  if (!isRealDirectory(slotFolder)) return FileError::file(FileErrorCode::fileReadNoPermission, slotFolder);
  const auto entries = files.contentsOfDirectory(slotFolder);
  if (!entries) return entries.error();
  QList<CloudRevision> records;
  QSet<QUuid> taken;
  for (const platform::DirectoryEntry& entry : entries.value()) {
    QString name = entry.name;
    // ".<uuid>.json.icloud" stands for "<uuid>.json" beside it.
    if (name.startsWith(u'.') && name.endsWith(u".json.icloud")) {
      // Drops the leading dot and the 7 characters of the suffix: ".a.json.icloud" has 14
      // characters, and the 6 from position 1 are "a.json".
      name = name.mid(1, name.size() - 1 - placeholderSuffix.size());
    }
    if (!name.endsWith(u".json")) continue;
    const auto slot = parseStrictUuid(QStringView(name).chopped(5));
    // Names that are not UUIDs are passed over. `taken` keeps a record from being read twice when
    // both its placeholder and its file are listed.
    if (!slot || taken.contains(*slot)) continue;
    taken.insert(*slot);
    const auto bytes = readData(slotFolder + u'/' + name);
    // One unreadable record fails the whole listing, since heads computed from a partial list
    // could miss a diverging version.
    if (!bytes) return bytes.error();
    const auto record = CloudRevision::decode(bytes.value());
    // The record must agree with its file name and with the document this folder stands for. One
    // that named itself as an ancestor would drop out of the heads though nothing replaces it.
    if (!record || record->slot != *slot || record->path != path || record->ancestors.contains(record->id)) {
      return FileError::file(FileErrorCode::fileReadCorruptFile, slotFolder + u'/' + name);
    }
    records.append(*record);
  }
  return records;
}

QList<CloudRevision> CloudWorkspace::heads(const QList<CloudRevision>& records) {
  QSet<QUuid> ancestors;
  // Records carry their whole ancestry and not just a parent, so one pass is enough, even where a
  // record in between has been replaced. With A, and B and C both descending from A, the heads are
  // B and C.
  for (const CloudRevision& record : records) ancestors.unite(asSet(record.ancestors));
  QList<CloudRevision> kept;
  for (const CloudRevision& record : records) {
    if (!ancestors.contains(record.id)) kept.append(record);
  }
  std::stable_sort(kept.begin(), kept.end(),
                   [](const CloudRevision& a, const CloudRevision& b) { return a.modified > b.modified; });
  return kept;
}

FileResult<CloudDocumentSnapshot> CloudWorkspace::snapshot(const QString& path, const QByteArray& data) const {
  const auto records = revisions(slotFolder(path), path);
  if (!records) return records.error();
  const QList<CloudRevision> headList = heads(records.value());
  const auto holdsData = [&](const CloudRevision& r) { return r.data == data; };
  CloudDocumentSnapshot result{data, versionsFor(headList, data), true, path, std::nullopt};
  // A head with these bytes is preferred. Failing that, an older record will do, so a file holding
  // an earlier text still has a base to descend from. Without a match the snapshot has no
  // revision, and the next save starts with no ancestors.
  if (const auto head = std::find_if(headList.begin(), headList.end(), holdsData); head != headList.end()) {
    result.revision = *head;
  } else if (const auto any = std::find_if(records.value().begin(), records.value().end(), holdsData);
             any != records.value().end()) {
    result.revision = *any;
  }
  return result;
}

FileResult<CloudDocumentSnapshot> CloudWorkspace::load(const QString& document) const {
  const SecurityScopedAccess access(root());
  if (const auto valid = validate(); !valid) return valid.error();
  const auto path = relativePath(document);
  if (!path) return path.error();
  const auto bytes = readData(document);
  if (!bytes) return bytes.error();
  return snapshot(path.value(), bytes.value());
}

FileResult<CloudDocumentSnapshot> CloudWorkspace::save(const QByteArray& data, const QString& document,
                                                       const CloudDocumentSnapshot& base, const QUuid& writer) const {
  // Access is held by this local until performSave has returned, so it covers the record and the
  // document write alike.
  const SecurityScopedAccess access(root());
  return performSave(data, document, base, writer);
}

FileResult<CloudDocumentSnapshot> CloudWorkspace::performSave(const QByteArray& data, const QString& document,
                                                              const CloudDocumentSnapshot& base,
                                                              const QUuid& writer) const {
  using Options = platform::FileCoordinatorWritingOptions;
  if (const auto valid = validate(); !valid) return valid.error();
  const auto path = relativePath(document);
  if (!path) return path.error();
  // A base loaded for another path would bring that document's ancestry into this slot.
  if (path.value() != base.path) return FileError::file(FileErrorCode::fileWriteInvalidFileName, document);
  // Unchanged text adds no record and leaves the file unread.
  if (data == base.data) return base;

  const QString slot = slotFolder(path.value());
  if (const auto made = ensureDirectory(slot); !made) return made.error();
  const auto listed = revisions(slot, path.value());
  if (!listed) return listed.error();
  QList<CloudRevision> records = listed.value();

  QList<QUuid> ancestors;
  if (base.revision) {
    // The new record descends from the base and from all the base descends from: ancestors [A] and
    // id B give [A, B]. Without a base revision the list stays empty, so existing heads remain
    // heads beside the new record.
    ancestors = base.revision->ancestors;
    if (!ancestors.contains(base.revision->id)) ancestors.append(base.revision->id);
  }
  // A save repeated after its document write failed finds its own record.
  const auto same = std::find_if(records.begin(), records.end(), [&](const CloudRevision& r) {
    // All three must agree. A match is reused as it is, so repeating the save adds no second
    // record with the same text.
    return r.writer == writer && asSet(r.ancestors) == asSet(ancestors) && r.data == data;
  });
  CloudRevision saved;
  if (same != records.end()) {
    saved = *same;
  } else {
    // Points into `records`, so it must not be used once that list is changed further down.
    const CloudRevision* previousOwn = nullptr;
    if (base.revision) {
      for (const CloudRevision& r : records) {
        if (r.id == base.revision->id && r.writer == writer) {
          previousOwn = &r;
          break;
        }
      }
    }
    // A writer continuing from its own record reuses that record's slot and so replaces its file;
    // the old id lives on among the ancestors. A base by another writer is left alone and the new
    // record gets a slot of its own. The id is new in both cases.
    saved = {previousOwn ? previousOwn->slot : QUuid::createUuid(),
             QUuid::createUuid(),
             writer,
             ancestors,
             path.value(),
             CloudRevision::now(),
             data};
    const QByteArray json = saved.encoded();
    const auto written = coordinateWrite(slot + u'/' + uuidString(saved.slot) + QStringLiteral(".json"),
                                         previousOwn ? Options::forReplacing : Options::none,
                                         [&](const QString& file) { return platform::writeAtomically(file, json); });
    if (!written) return written.error();
    // Brings the list in memory in line with the folder: a reused slot now holds the new record
    // instead of the old one.
    records.removeIf([&](const CloudRevision& r) { return r.slot == saved.slot; });
    records.append(saved);
  }

  CloudDocumentSnapshot result;
  // The file is read and compared inside the coordinated write, so no other coordinated writer can
  // change it between the comparison and the replacement.
  const auto written = coordinateWrite(document, Options::forReplacing, [&](const QString& file) -> FileResult<void> {
    const auto current = platform::readWholeFile(file, false);
    if (!current) return current.error();
    QByteArray content = current.value();
    // The document is replaced if it still holds the base's bytes. With base "a", new text "b" and
    // a file now holding "c", the file stays "c" and the snapshot holds "b", is not primary and
    // offers both. A file that already holds "b" needs no write and counts as primary.
    if (content == base.data) {
      if (const auto replaced = platform::writeAtomically(file, data); !replaced) return replaced;
      content = data;
    }
    result = {data, versionsFor(heads(records), content), data == content, path.value(), saved};
    return {};
  });
  if (!written) return written.error();
  return result;
}

}  // namespace nv
