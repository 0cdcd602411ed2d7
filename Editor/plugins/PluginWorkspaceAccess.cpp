// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/plugins/PluginWorkspaceAccess.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "Editor/plugins/PluginErrorCodes.h"
#include "Editor/plugins/PluginKitError.h"
#include "Editor/plugins/WorkspaceAccessInternals.h"
#include "Editor/workspace/Workspace.h"
#include "Platform/posix/SystemCalls.h"
#include "Platform/text/UnicodeScalars.h"

namespace nv {

namespace workspaceaccess {

// Opens workspace folders and resolves relative paths for plugins, with helpers that report
// trouble as unavailable, stale, path or limit errors. The constructor notes the root's device and
// inode; openRoot() opens the root again and compares them, and resolveLocation() walks down from
// such a Directory one folder at a time through open handles. Its result holds the parent folder
// and the last name, not an open file. `staleMode` says that a thing was seen before, so that its
// absence now means a change and not a plain failure.
void failUnavailable() {
  pluginkit::fail(plugincode::workspaceUnavailable, QStringLiteral("The workspace file could not be accessed."));
}

void failStale() {
  pluginkit::fail(plugincode::workspaceStale,
                  QStringLiteral("A workspace file or directory changed. Run the plugin again."));
}

void failPath(const QString& path) {
  throw PluginKitError(plugincode::workspacePath,
                       QStringLiteral("Use a visible workspace-relative file path of the requested type."), {}, path);
}

void failLimit() {
  pluginkit::fail(plugincode::workspaceLimit, QStringLiteral("The workspace request exceeds its file or byte limit."));
}

// Device and inode together name a file or folder whatever its path, so a different folder put at
// the same path is noticed.
PluginWorkspaceAccess::Identity identityOf(const struct stat& status) {
  return {static_cast<qint32>(status.st_dev), static_cast<quint64>(status.st_ino)};
}

PluginWorkspaceAccess::Metadata metadataOf(const struct stat& status) {
  PluginWorkspaceAccess::Metadata metadata;
  metadata.identity = identityOf(status);
  metadata.size = status.st_size;
  metadata.mode = static_cast<quint16>(status.st_mode);
  metadata.flags = 0;
  metadata.modifiedSeconds = status.st_mtim.tv_sec;
  metadata.modifiedNanoseconds = status.st_mtim.tv_nsec;
  metadata.changedSeconds = status.st_ctim.tv_sec;
  metadata.changedNanoseconds = status.st_ctim.tv_nsec;
  return metadata;
}

// A second hard link means the same content can be changed under another name, so the link count
// must be exactly 1; an open file already unlinked has 0 and fails too.
bool isPlainFile(const struct stat& status) { return S_ISREG(status.st_mode) && status.st_nlink == 1; }

// Covers "." and ".." as well, which is how checkedComponents refuses a path that climbs to a
// parent folder.
bool isHiddenName(const QString& name) { return name.startsWith(QLatin1Char('.')); }

// Drops a trailing slash and "." or ".." parts, since later checks compare paths as text.
QString localPathOf(const QUrl& url) { return QDir::cleanPath(url.toLocalFile()); }

QString childPathOf(const QString& folder, const QString& name) {
  // In "/" the child "a" is "/a", not "//a", which would fail those text comparisons.
  return folder == QLatin1String("/") ? folder + name : folder + QLatin1Char('/') + name;
}

std::optional<QString> realPathOf(const QString& path) {
  char* real = ::realpath(QFile::encodeName(path).constData(), nullptr);
  if (!real) return std::nullopt;
  QString result = QFile::decodeName(real);
  std::free(real);
  return result;
}

bool isMissing(int error) { return error == ENOENT || error == ENOTDIR; }

namespace {

// lstat's errno, 0 when it succeeds; `directory` tells whether a folder is there.
int lstatError(const QString& path, bool* directory = nullptr) {
  struct stat status {};
  if (::lstat(QFile::encodeName(path).constData(), &status) != 0) return errno;
  if (directory) *directory = S_ISDIR(status.st_mode);
  return 0;
}

// In stale mode a folder that is not there (or is no folder) was there at
// the earlier look.
[[noreturn]] void failOpening(const QString& path, bool staleMode) {
  // Looks again after the failed open: a folder that is still there, for instance one without
  // permission, ends as unavailable even in stale mode.
  if (staleMode) {
    bool directory = false;
    const int error = lstatError(path, &directory);
    if (isMissing(error) || (error == 0 && !directory)) failStale();
  }
  failUnavailable();
}

// The folder's Directory record once its descriptor is open: the kernel's
// path for the descriptor must be the one expected.
PluginWorkspaceAccess::Directory describeFolder(PluginDirectory handle, const QString& path) {
  struct stat status {};
  if (::fstat(handle.fd(), &status) != 0) failStale();
  // The folder can be moved or swapped between the path lookup and the open. The identity is taken
  // from the descriptor for the same reason, so it belongs to the folder really opened.
  const std::optional<QString> descriptorPath = platform::posix::pathOfDescriptor(handle.fd());
  if (!descriptorPath || *descriptorPath != path) failStale();
  return {std::move(handle), QUrl::fromLocalFile(path), identityOf(status)};
}

// The path rules, in order; any failure is "workspace-path".
QStringList checkedComponents(const QString& path, bool document) {
  if (platform::textutil::utf8Length(path) > PluginWorkspaceAccess::maxPathBytes) failPath(path);
  // Empty parts are kept so that "/a", "a//b", "a/" and the empty path each yield an empty
  // component, refused below.
  const QStringList components = path.split(QLatin1Char('/'), Qt::KeepEmptyParts);
  if (components.isEmpty() || components.size() > PluginWorkspaceAccess::maxComponents) failPath(path);
  for (const QString& component : components) {
    if (component.isEmpty() || isHiddenName(component) ||
        platform::textutil::utf8Length(component) > PluginWorkspaceAccess::maxComponentBytes ||
        component.contains(QLatin1Char('\\'))) {
      failPath(path);
    }
    for (qsizetype i = 0; i < component.size(); ++i) {
      char32_t scalar = component.at(i).unicode();
      if (QChar::isHighSurrogate(scalar) && i + 1 < component.size() && component.at(i + 1).isLowSurrogate()) {
        scalar = QChar::surrogateToUcs4(component.at(i), component.at(i + 1));
        ++i;
      } else if (QChar::isSurrogate(scalar)) {
        failPath(path);  // no file name holds half a character
      }
      if (platform::textutil::isCcOrCf(scalar)) failPath(path);
    }
  }
  const QString& last = components.last();
  // Only the last dot counts: "Notes.MD" gives "md", "a.tar.gz" gives "gz" and "Makefile" gives
  // nothing. The result must be in the document list exactly when `document` is true.
  const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
  const QString extension = dot < 0 ? QString() : last.mid(dot + 1).toLower();
  if (Workspace::documentExtensions().contains(extension) != document) failPath(path);
  return components;
}

}  // namespace

}  // namespace workspaceaccess

namespace wa = workspaceaccess;

PluginWorkspaceAccess::PluginWorkspaceAccess(const QUrl& root)
    : root_(root.isLocalFile() ? QUrl::fromLocalFile(wa::localPathOf(root)) : root) {
  try {
    // A root that cannot be opened does not fail construction; the identity stays empty and
    // openRoot() then reports unavailable.
    rootIdentity_ = openDirectory(root_, false).identity;
  } catch (const PluginKitError&) {
    rootIdentity_.reset();
  }
}

PluginWorkspaceAccess::Directory PluginWorkspaceAccess::openDirectory(const QUrl& url, bool staleMode) {
  const QString path = url.isLocalFile() ? wa::localPathOf(url) : QString();
  const std::optional<QString> real = path.isEmpty() ? std::nullopt : wa::realPathOf(path);
  if (!real) {
    if (path.isEmpty()) wa::failUnavailable();
    wa::failOpening(path, staleMode);
  }
  // realpath resolves links, so a link on the way shows as a difference: "/w/notes" linked to
  // "/data/notes" is refused although it could be opened.
  if (*real != path) {
    if (staleMode) wa::failStale();
    wa::failUnavailable();
  }
  std::optional<PluginDirectory> handle;
  try {
    handle = PluginDirectory::open(QUrl::fromLocalFile(*real));
  } catch (const PluginKitError&) {
    wa::failOpening(*real, staleMode);
  }
  return wa::describeFolder(std::move(*handle), *real);
}

PluginWorkspaceAccess::Directory PluginWorkspaceAccess::openRoot() const {
  if (!rootIdentity_) wa::failUnavailable();
  // Stale mode, because the constructor has already seen this folder.
  Directory root = openDirectory(root_, true);
  if (root.identity != *rootIdentity_) wa::failStale();
  return root;
}

PluginWorkspaceAccess::Location PluginWorkspaceAccess::resolveLocation(const Directory& root, const QString& path,
                                                                       bool document, bool staleMode) {
  const QStringList components = wa::checkedComponents(path, document);
  Directory current = root;
  // For "a/b/c.md" this opens "a" and then "b" and leaves "c.md"; a single name skips the loop and
  // stays in the root.
  for (qsizetype i = 0; i + 1 < components.size(); ++i) {
    const QString& component = components.at(i);
    std::optional<PluginDirectory> child;
    try {
      child = current.handle.openPackageDirectory(component);
    } catch (const PluginKitError&) {
      struct stat status {};
      // Finds out why the open failed, without following a link, so that a link is seen as a link
      // and becomes a path error.
      if (::fstatat(current.handle.fd(), QFile::encodeName(component).constData(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        if (staleMode && errno == ENOENT) wa::failStale();
        wa::failUnavailable();
      }
      // A link or a file on the way; a folder that would not open (no search permission).
      if (!S_ISDIR(status.st_mode)) wa::failPath(path);
      wa::failUnavailable();
    }
    const QString childPath = wa::childPathOf(wa::localPathOf(current.url), component);
    // The stand-in for the folder's resource values: it must still be seen at its path.
    if (const int error = wa::lstatError(childPath)) {
      if (staleMode && wa::isMissing(error)) wa::failStale();
      wa::failUnavailable();
    }
    struct stat status {};
    if (::fstat(child->fd(), &status) != 0 || wa::isHiddenName(component)) wa::failPath(path);
    current = wa::describeFolder(std::move(*child), childPath);
  }
  Location location{current.handle, current.url, current.identity, components.last()};
  // A last name that does not exist is no error here; only an existing one is checked further.
  if (location.lstatMetadata(location.name)) {
    const QString filePath = wa::childPathOf(wa::localPathOf(location.url), location.name);
    if (const int error = wa::lstatError(filePath)) {
      if (staleMode && wa::isMissing(error)) wa::failStale();
      wa::failUnavailable();
    }
    // A link as the last part resolves elsewhere and is refused; a failed lookup gives no value,
    // which differs from `filePath` too.
    if (wa::realPathOf(filePath) != filePath || wa::isHiddenName(location.name)) wa::failPath(path);
  }
  return location;
}

// Paths that differ only in case or composition fold to one text: "É.md" and "e" plus U+0301 plus
// ".md" both end as "é.md".
QString PluginWorkspaceAccess::foldPath(const QString& path) {
  // Folding can undo a composition, so it works on the decomposed form.
  return path.normalized(QString::NormalizationForm_D).toCaseFolded().normalized(QString::NormalizationForm_C);
}

}  // namespace nv
