// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The revision store of a workspace kept in a synchronised folder: a hidden
// folder ".norvel-sync" in the root, with a marker file and one slot folder
// of revision records per document. Two machines that save the same document
// each leave a record, so diverging saves are kept and can be offered.
//
// Every operation reads the disk afresh and runs on the caller's thread,
// blocking while file coordination waits. Errors are file errors: the
// store's own codes or the platform's errors unchanged. Nothing in the
// store is ever deleted.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>
#include <functional>

#include "Platform/files/FileError.h"

namespace nv::platform {
class FileCoordinator;
enum class FileCoordinatorWritingOptions : unsigned;
}  // namespace nv::platform

namespace nv {

struct CloudRevision;
struct CloudDocumentSnapshot;

// A folder that exists and is not a symbolic link; false when unreadable.
bool isRealDirectory(const QString& path);

class CloudWorkspace {
 public:
  using WriteBody = std::function<platform::FileResult<void>(const QString& path)>;

  // `coordinator` null: the default coordinator.
  explicit CloudWorkspace(const QString& root, platform::FileCoordinator* coordinator = nullptr);

  const QString& root() const { return root_; }
  // ".norvel-sync"
  static QString recoveryDirectoryName();
  // "Norvel iCloud workspace 1" and a line feed: the marker file's exact content.
  static const QByteArray& markerBytes();

  QString storeFolder() const;
  QString markerFile() const;

  // The root holds a real store folder with its marker (or the marker's
  // placeholder); the marker's content is not read.
  bool isEnabled() const;
  // Makes the root a store, or confirms that it is one.
  platform::FileResult<void> enable() const;
  // Every Markdown document below the root, hidden items and links left
  // out, in file-browser order of their paths.
  platform::FileResult<QList<QString>> documents() const;

  bool hasMarker() const;
  // Makes sure a real folder is at `path`, creating it (not its parents).
  static platform::FileResult<void> ensureDirectory(const QString& path);
  // The store folder is real and the marker holds exactly the marker bytes.
  platform::FileResult<void> validate() const;
  // The document's path below the root, "/"-joined; fileReadNoPermission for
  // the root itself, anything outside it, anything reached through or below
  // a link or a non-folder, and anything inside the store folder.
  platform::FileResult<QString> relativePath(const QString& document) const;
  // The store's folder of a relative path: its SHA-256 in lower-case hex.
  QString slotFolder(const QString& relativePath) const;
  // The whole regular file at `path`, read under coordination; a link or any
  // other kind of item gives fileReadNoPermission.
  platform::FileResult<QByteArray> readData(const QString& path) const;
  // Runs `body` under a coordinated write of `path`.
  platform::FileResult<void> coordinateWrite(const QString& path, platform::FileCoordinatorWritingOptions options,
                                             const WriteBody& body) const;
  // Whether a batch of changed folders names the document's slot folder or
  // the store folder.
  bool touchesRevisions(const QString& document, const QList<QString>& changes) const;

  // The document's bytes and what the store holds for them.
  platform::FileResult<CloudDocumentSnapshot> load(const QString& document) const;
  // Records `data` as a revision by `writer` descending from `base`, writes
  // the document when it still holds the base's bytes, and answers the next
  // snapshot (not primary when the file held other bytes).
  platform::FileResult<CloudDocumentSnapshot> save(const QByteArray& data, const QString& document,
                                                   const CloudDocumentSnapshot& base, const QUuid& writer) const;
  // `save` for a caller that holds access to the root already.
  platform::FileResult<CloudDocumentSnapshot> performSave(const QByteArray& data, const QString& document,
                                                          const CloudDocumentSnapshot& base, const QUuid& writer) const;
  // The snapshot for `data` taken as the document file's content.
  platform::FileResult<CloudDocumentSnapshot> snapshot(const QString& path, const QByteArray& data) const;
  // The valid records of a slot folder, in listing order.
  platform::FileResult<QList<CloudRevision>> revisions(const QString& slotFolder, const QString& path) const;
  // The records no other record descends from, newest first (stable).
  static QList<CloudRevision> heads(const QList<CloudRevision>& records);

  bool operator==(const CloudWorkspace& other) const { return root_ == other.root_; }

 private:
  platform::FileCoordinator& coordinator() const;

  QString root_;
  platform::FileCoordinator* coordinator_;
};

}  // namespace nv
