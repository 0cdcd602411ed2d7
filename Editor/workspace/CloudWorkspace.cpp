// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/workspace/CloudWorkspace.h"

#include <QCryptographicHash>
#include <QStringList>
#include <algorithm>
#include <optional>

#include "Editor/workspace/SecurityScopedAccess.h"
#include "Editor/workspace/Workspace.h"
#include "Platform/files/FileCoordinator.h"
#include "Platform/files/FileManager.h"
#include "Platform/files/FileWriting.h"
#include "Platform/files/LocalizedCompare.h"
#include "Platform/files/Paths.h"

namespace nv {

using platform::FileError;
using platform::FileErrorCode;
using platform::FileManager;
using platform::FileResult;

namespace {

// Sets up the revision store in a workspace folder, lists the workspace's documents and gives the
// coordinated reads and writes that saving builds on. enable creates the store folder, then the
// marker, and ends in validate, which documents also runs before it lists. relativePath decides
// whether a path belongs to the workspace, and its answer is what slotFolder hashes into a folder
// name. The object holds just the root and a coordinator pointer; the state of the store is read
// from disk on each call.
QStringList components(const QString& path) { return path.split(u'/', Qt::SkipEmptyParts); }

// Compares whole components, so "/a/bc" is not below "/a/b", and equal paths fail as well. The
// size test comes first and keeps std::equal from reading past the end of `list`.
bool hasStrictPrefix(const QStringList& list, const QStringList& prefix) {
  return list.size() > prefix.size() && std::equal(prefix.begin(), prefix.end(), list.begin());
}

// Regular files with a Markdown extension below `folder`; hidden names are
// skipped and links neither listed nor entered.
void collectDocuments(FileManager& files, const QList<platform::DirectoryEntry>& entries, QList<QString>& out) {
  for (const platform::DirectoryEntry& entry : entries) {
    // This also keeps the store folder out of the listing, as its name begins with a dot.
    if (entry.name.startsWith(u'.')) continue;
    if (entry.attributes.type == platform::FileType::directory) {
      // A folder that cannot be read is passed over.
      if (const auto inner = files.contentsOfDirectory(entry.path)) collectDocuments(files, inner.value(), out);
    } else if (entry.attributes.type == platform::FileType::regular && Workspace::isDocument(entry.name)) {
      out.append(entry.path);
    }
  }
}

}  // namespace

bool isRealDirectory(const QString& path) {
  const auto attributes = FileManager::defaultManager().attributes(path, false);
  return attributes && attributes.value().isDirectory();
}

// The root is standardized once here, and the later comparisons and joined paths rely on that
// form. A coordinator passed in is not owned and must outlive this object and its copies.
CloudWorkspace::CloudWorkspace(const QString& root, platform::FileCoordinator* coordinator)
    : root_(platform::paths::standardized(root)), coordinator_(coordinator) {}

platform::FileCoordinator& CloudWorkspace::coordinator() const {
  return coordinator_ ? *coordinator_ : platform::FileCoordinator::defaultCoordinator();
}

QString CloudWorkspace::recoveryDirectoryName() { return QStringLiteral(".norvel-sync"); }

const QByteArray& CloudWorkspace::markerBytes() {
  static const QByteArray bytes("Norvel iCloud workspace 1\n");
  return bytes;
}

QString CloudWorkspace::storeFolder() const { return root_ + u'/' + recoveryDirectoryName(); }

QString CloudWorkspace::markerFile() const { return storeFolder() + QStringLiteral("/format"); }

bool CloudWorkspace::hasMarker() const {
  FileManager& files = FileManager::defaultManager();
  // The second name is the placeholder iCloud leaves for a file that is not downloaded. Counting
  // it keeps enable from writing a new marker over one that is still to arrive.
  return files.fileExists(markerFile()) || files.fileExists(storeFolder() + QStringLiteral("/.format.icloud"));
}

bool CloudWorkspace::isEnabled() const {
  const SecurityScopedAccess access(root_);
  return isRealDirectory(storeFolder()) && hasMarker();
}

FileResult<void> CloudWorkspace::ensureDirectory(const QString& path) {
  if (isRealDirectory(path)) return {};
  const auto created = FileManager::defaultManager().createDirectory(path, false);
  // Someone else may create the folder between the test and the creation. "Already exists" is
  // therefore success when a real folder is there now; a file or link in its place keeps the
  // error.
  if (created || (created.error().is(FileErrorCode::fileWriteFileExists) && isRealDirectory(path))) return {};
  return created.error();
}

FileResult<void> CloudWorkspace::validate() const {
  if (!isRealDirectory(storeFolder())) return FileError::file(FileErrorCode::fileReadCorruptFile, storeFolder());
  const auto marker = readData(markerFile());
  if (!marker) return marker.error();
  if (marker.value() != markerBytes()) return FileError::file(FileErrorCode::fileReadCorruptFile, markerFile());
  return {};
}

FileResult<void> CloudWorkspace::enable() const {
  const SecurityScopedAccess access(root_);
  // The folder comes first because the marker lies inside it.
  if (const auto made = ensureDirectory(storeFolder()); !made) return made;
  if (!hasMarker()) {
    const auto written =
        coordinateWrite(markerFile(), platform::FileCoordinatorWritingOptions::none,
                        [](const QString& path) { return platform::writeExclusively(path, markerBytes()); });
    // Another machine's marker may have arrived first; validation judges it.
    if (!written && !written.error().is(FileErrorCode::fileWriteFileExists)) return written;
  }
  return validate();
}

FileResult<QString> CloudWorkspace::relativePath(const QString& document) const {
  namespace paths = platform::paths;
  // One error serves all the refusals below, so a caller cannot tell which rule the document
  // broke.
  const FileError refused = FileError::file(FileErrorCode::fileReadNoPermission, document);
  const QStringList rootParts = components(root_);
  const QStringList parts = components(paths::standardized(document));
  // Tested as spelled and again with links resolved. With root "/w" and a link "/w/l" to "/etc",
  // the path "/w/l/x" passes the first test, but resolves to "/etc/x" and fails the second.
  if (!hasStrictPrefix(parts, rootParts) ||
      !hasStrictPrefix(components(paths::resolvingSymlinks(document)), components(paths::resolvingSymlinks(root_)))) {
    return refused;
  }
  // Every folder between the root and the document is a real folder.
  FileManager& files = FileManager::defaultManager();
  // Walks up from the document's folder and stops before the root. For root "/w" and "/w/a/b/c.md"
  // the counts are 3 and 2, which test "/w/a/b" and "/w/a". A document directly in the root needs
  // no step.
  for (qsizetype count = parts.size() - 1; count > rootParts.size(); --count) {
    const auto attributes = files.attributes(u'/' + parts.mid(0, count).join(u'/'), false);
    if (!attributes || !attributes.value().isDirectory()) return refused;
  }
  const QStringList below = parts.mid(rootParts.size());
  // Refuses the store's name at any depth, not just directly below the root.
  if (below.contains(recoveryDirectoryName())) return refused;
  return below.join(u'/');
}

// The digest gives a name of 64 characters without separators, however long or deep the path is.
// It depends on the exact bytes of the path, so a renamed or moved document gets a different slot
// folder.
QString CloudWorkspace::slotFolder(const QString& relativePath) const {
  const QByteArray digest = QCryptographicHash::hash(relativePath.toUtf8(), QCryptographicHash::Sha256).toHex();
  return storeFolder() + u'/' + QString::fromLatin1(digest);
}

FileResult<QByteArray> CloudWorkspace::readData(const QString& path) const {
  // No download status or request exists here: synchronised files are local.
  std::optional<FileResult<QByteArray>> read;
  const auto coordinated =
      coordinator().coordinateReading(path, platform::FileCoordinatorReadingOptions::none,
                                      // The kind of item is checked on the opened descriptor, so no link can
                                      // be put in its place between the test and the read.
                                      [&](const QString& granted) { read = platform::readWholeFile(granted, false); });
  if (!coordinated) return coordinated.error();
  if (!read) return FileError::file(FileErrorCode::fileReadUnknown, path);
  return *read;
}

FileResult<void> CloudWorkspace::coordinateWrite(const QString& path, platform::FileCoordinatorWritingOptions options,
                                                 const WriteBody& body) const {
  // Same pattern as readData: the coordinator's own error comes first, then a body that did not
  // run, then the body's result.
  std::optional<FileResult<void>> result;
  const auto coordinated =
      coordinator().coordinateWriting(path, options, [&](const QString& granted) { result = body(granted); });
  if (!coordinated) return coordinated;
  if (!result) return FileError::file(FileErrorCode::fileWriteUnknown, path);
  return *result;
}

FileResult<QList<QString>> CloudWorkspace::documents() const {
  const SecurityScopedAccess access(root_);
  if (const auto valid = validate(); !valid) return valid.error();
  FileManager& files = FileManager::defaultManager();
  const auto top = files.contentsOfDirectory(root_);
  // An unreadable root fails the call, whereas collectDocuments passes over unreadable folders
  // further down.
  if (!top) return FileError::file(FileErrorCode::fileReadUnknown, root_);
  QList<QString> found;
  collectDocuments(files, top.value(), found);
  // Paths the comparison treats as equal keep their listing order.
  std::stable_sort(found.begin(), found.end(),
                   [](const QString& a, const QString& b) { return platform::localizedStandardCompare(a, b) < 0; });
  return found;
}

bool CloudWorkspace::touchesRevisions(const QString& document, const QList<QString>& changes) const {
  const auto path = relativePath(document);
  // A document that relativePath refuses has no slot, so no change can concern it.
  if (!path) return false;
  const QString slot = slotFolder(path.value());
  const QString store = storeFolder();
  // Plain string equality, so the changed paths must be spelled like the standardized root. The
  // store folder counts too, because the first save of a document creates its slot folder there.
  return std::any_of(changes.begin(), changes.end(),
                     [&](const QString& changed) { return changed == slot || changed == store; });
}

}  // namespace nv
