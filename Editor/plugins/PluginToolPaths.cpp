// SPDX-License-Identifier: GPL-3.0-or-later
// The folders and files the tool's user names, checked before they are
// opened so that a fault reads as a plain sentence naming the path. The
// opening itself still refuses a symbolic link whatever happens meanwhile.
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QUrl>
#include <cerrno>

#include "Editor/plugins/PluginErrorCodes.h"
#include "Editor/plugins/PluginKitError.h"
#include "Editor/plugins/PluginPackage.h"
#include "Editor/plugins/PluginToolCommands.h"

namespace nv::plugintool {

namespace {

[[noreturn]] void pathFault(const QString& message) { throw PluginKitError(plugincode::ioFailure, message); }

// The entry at `path` as lstat sees it, the path cleaned first: lstat follows
// a link named with a trailing slash or "/.". A missing one is the
// "missing" fault.
struct stat statusOf(const QString& path, const QString& missing) {
  struct stat status {};
  if (::lstat(QFile::encodeName(QDir::cleanPath(pathURL(path).toLocalFile())).constData(), &status) == 0) return status;
  if (errno == ENOENT || errno == ENOTDIR) pathFault(missing + path);
  if (errno == EACCES) pathFault(QStringLiteral("Permission denied: ") + path);
  pathFault(QStringLiteral("Cannot look at: ") + path);
}

}  // namespace

void checkFolder(const QString& path) {
  const struct stat status = statusOf(path, QStringLiteral("No such folder: "));
  if (S_ISLNK(status.st_mode)) {
    pathFault(QStringLiteral("A symbolic link, not a folder (give the folder's own path): ") + path);
  }
  if (!S_ISDIR(status.st_mode)) pathFault(QStringLiteral("Not a folder: ") + path);
  if (::access(QFile::encodeName(pathURL(path).toLocalFile()).constData(), R_OK | X_OK) != 0) {
    pathFault(QStringLiteral("Permission denied: ") + path);
  }
}

void checkFile(const QString& path) {
  const struct stat status = statusOf(path, QStringLiteral("No such file: "));
  if (S_ISLNK(status.st_mode)) {
    pathFault(QStringLiteral("A symbolic link, not a file (give the file's own path): ") + path);
  }
  if (S_ISDIR(status.st_mode)) pathFault(QStringLiteral("A folder, not a file: ") + path);
}

PluginPackage loadPackage(const QString& folder) {
  checkFolder(folder);
  const QString manifest = folder + QStringLiteral("/manifest.json");
  struct stat status {};
  if (::lstat(QFile::encodeName(pathURL(manifest).toLocalFile()).constData(), &status) != 0 && errno == ENOENT) {
    pathFault(QStringLiteral("No manifest.json in the plugin folder: ") + folder);
  }
  return PluginPackage::load(pathURL(folder));
}

}  // namespace nv::plugintool
