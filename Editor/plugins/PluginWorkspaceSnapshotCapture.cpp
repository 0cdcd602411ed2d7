// SPDX-License-Identifier: GPL-3.0-or-later
// Capture: the checks on the root and the document, a bounded walk of our own
// that never follows a link (openat, fdopendir and fstatat with
// AT_SYMLINK_NOFOLLOW), the sort, then the link index.
#include <fcntl.h>
#include <sys/stat.h>

#include <QFile>
#include <algorithm>

#include "Editor/plugins/PluginErrorCodes.h"
#include "Editor/plugins/PluginKitError.h"
#include "Editor/plugins/PluginWorkspaceLinkIndex.h"
#include "Editor/plugins/PluginWorkspaceSnapshot.h"
#include "Editor/workspace/Workspace.h"
#include "Platform/files/Paths.h"
#include "Platform/posix/SystemCalls.h"
#include "Platform/posix/UniqueFd.h"
#include "Platform/runtime/CancellationError.h"
#include "Platform/text/UnicodeScalars.h"
#include "Platform/text/Utf8.h"

namespace nv {

namespace {

using Snapshot = PluginWorkspaceSnapshot;
using platform::posix::UniqueFd;

// Entries walked in one capture: files, folders and skipped entries alike.
constexpr int maxWalkedEntries = 32768;

[[noreturn]] void limitExceeded() {
  throw PluginKitError(plugincode::workspaceLimit, "The workspace snapshot exceeds its limits.");
}
[[noreturn]] void unavailable() {
  throw PluginKitError(plugincode::workspaceUnavailable, "The workspace snapshot could not be captured.");
}

void checkStop(const std::stop_token& stop) {
  if (stop.stop_requested()) throw CancellationError();
}

QString childPath(const QString& folder, const QString& name) {
  return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// The names in an open folder as bytes, in byte order so that equal
// folders walk alike. Any read error is an error.
QList<QByteArray> entryNames(int folderFd) {
  QList<QByteArray> names;
  if (platform::posix::readDirectoryNameBytes(folderFd, names) != 0) unavailable();
  std::sort(names.begin(), names.end());
  return names;
}

// Depth first, each folder's entries in byte order, never into a link or a
// skipped folder.
class Walk {
 public:
  Walk(QString realRoot, std::stop_token stop) : realRoot_(std::move(realRoot)), stop_(std::move(stop)) {}

  void folder(int folderFd, const QString& relativeFolder) {
    for (const QByteArray& rawName : entryNames(folderFd)) {
      checkStop(stop_);
      if (++walked_ > maxWalkedEntries) limitExceeded();
      const QString name = QString::fromUtf8(rawName);
      const QString relative = relativeFolder.isEmpty() ? name : relativeFolder + u'/' + name;
      struct stat status;
      if (::fstatat(folderFd, rawName.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0) unavailable();
      if (S_ISLNK(status.st_mode) || name.startsWith(u'.')) {
        skipped_.insert(relative);
        continue;
      }
      // A name that is not UTF-8 cannot be written in a snapshot; a path
      // that no longer is its own real path has moved under the walk.
      const QString path = childPath(realRoot_, relative);
      if (!platform::utf8::isValid(rawName) || platform::paths::realPath(path) != path) {
        skipped_.insert(relative);
        continue;
      }
      if (S_ISDIR(status.st_mode)) {
        const UniqueFd child(::openat(folderFd, rawName.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat opened;
        if (!child || ::fstat(child.get(), &opened) != 0 || opened.st_dev != status.st_dev ||
            opened.st_ino != status.st_ino) {
          unavailable();
        }
        folder(child.get(), relative);
        continue;
      }
      if (!S_ISREG(status.st_mode)) continue;  // devices, sockets, FIFOs
      if (qsizetype(files_.size()) >= Snapshot::maxFiles || !Snapshot::isSnapshotPath(relative)) limitExceeded();
      const bool isDocument = Workspace::documentExtensions().contains(Workspace::pathExtension(name).toLower());
      files_.push_back({relative, isDocument ? Snapshot::File::Kind::document : Snapshot::File::Kind::attachment});
    }
  }

  std::vector<Snapshot::File>& files() { return files_; }
  const QSet<QString>& skipped() const { return skipped_; }

 private:
  QString realRoot_;
  std::stop_token stop_;
  int walked_ = 0;
  std::vector<Snapshot::File> files_;
  QSet<QString> skipped_;
};

// By the scalar values of the canonical (NFC) forms; canonically equivalent
// twins (possible on Linux) then by their own scalars, so the order is total.
void sortByPath(std::vector<Snapshot::File>& files) {
  struct Keyed {
    QString canonical;
    Snapshot::File file;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(files.size());
  for (Snapshot::File& file : files) {
    keyed.push_back({file.path.normalized(QString::NormalizationForm_C), std::move(file)});
  }
  std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (const int order = platform::textutil::compareScalarOrder(a.canonical, b.canonical)) return order < 0;
    return platform::textutil::compareScalarOrder(a.file.path, b.file.path) < 0;
  });
  for (size_t i = 0; i < files.size(); ++i) files[i] = std::move(keyed[i].file);
}

}  // namespace

Snapshot Snapshot::capture(const QUrl& root, const QUrl& document, const std::vector<Reference>& references,
                           std::stop_token stop) {
  checkStop(stop);
  if (qsizetype(references.size()) > maxLinks) limitExceeded();
  for (const Reference& reference : references) {
    if (platform::textutil::utf8Length(reference.target) > maxPathBytes || reference.target.contains(QChar(0))) {
      limitExceeded();
    }
  }
  if (!root.isLocalFile() || !document.isLocalFile()) unavailable();

  // The root must be its own real path: Linux has no system aliases to allow.
  const QString standardRoot = platform::paths::standardized(root.toLocalFile());
  const std::optional<QString> realRoot = platform::paths::realPath(standardRoot);
  if (!realRoot || *realRoot != standardRoot) unavailable();

  const QUrl standardDocument = QUrl::fromLocalFile(platform::paths::standardized(document.toLocalFile()));
  const std::optional<QString> documentPath = rootRelativePath(standardDocument, QUrl::fromLocalFile(standardRoot));
  if (!documentPath || !isSnapshotPath(*documentPath)) unavailable();
  // The document exists and is not reached through a link.
  if (platform::paths::realPath(standardDocument.toLocalFile()) != childPath(*realRoot, *documentPath)) unavailable();

  const UniqueFd rootFd(
      ::open(QFile::encodeName(*realRoot).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!rootFd) unavailable();
  // Whether the volume ignores case is not asked: names count as
  // case-sensitive.
  const bool caseSensitive = true;

  Walk walk(*realRoot, stop);
  walk.folder(rootFd.get(), QString());
  // The root replaced during the walk.
  if (platform::paths::realPath(standardRoot) != *realRoot) unavailable();

  std::vector<File>& files = walk.files();
  const bool listed = std::any_of(files.begin(), files.end(), [&](const File& file) {
    return file.kind == File::Kind::document && file.path == *documentPath;
  });
  if (!listed) unavailable();
  sortByPath(files);

  const LinkIndex index(*realRoot, standardRoot, *documentPath, caseSensitive, walk.skipped(), files);
  Snapshot snapshot;
  snapshot.document = *documentPath;
  snapshot.links.reserve(references.size());
  for (const Reference& reference : references) {
    checkStop(stop);
    snapshot.links.push_back(index.resolve(reference));
  }
  snapshot.files = std::move(files);
  return snapshot;
}

}  // namespace nv
