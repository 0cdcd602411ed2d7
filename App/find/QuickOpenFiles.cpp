// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/find/QuickOpenFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include "Editor/workspace/Workspace.h"
#include "Platform/files/FileManager.h"

namespace nv {

// Gathers documents from two sources in order, the open document's folder and then the recent
// ones, through one set of resolved paths. The first source to name a file therefore decides the
// name it is shown under. The tilde form serves display only, and it matches the home folder with
// its slash, so /home/ann2 is not taken to lie in /home/ann.
QString abbreviatingWithTilde(const QString& path) {
  const QString home = QDir::cleanPath(QDir::homePath());
  if (home.isEmpty() || home == QStringLiteral("/")) return path;
  if (path == home) return QStringLiteral("~");
  if (path.startsWith(home + QLatin1Char('/'))) return QLatin1Char('~') + path.mid(home.size());
  return path;
}

QList<WorkspaceFile> quickOpenFiles(const std::optional<QString>& documentURL, const QList<QString>& recentURLs) {
  platform::FileManager& files = platform::FileManager::defaultManager();
  QSet<QString> seen;
  QList<WorkspaceFile> listed;
  if (documentURL) {
    const std::optional<QString> document = Workspace::localPath(*documentURL);
    if (document) {
      // Seeded with the open document, so neither loop below offers it.
      seen.insert(Workspace::canonical(*document));
      const QString folder = QFileInfo(*document).absolutePath();
      for (const WorkspaceItem& item : Workspace::listing(folder, {}, files)) {
        if (item.isFolder) continue;
        const QString name = item.name();
        const QString resolved = Workspace::canonical(item.url);
        if (!Workspace::isDocument(resolved) || seen.contains(resolved)) continue;
        // Noted before the check on disk, so a missing file named again is not looked up twice.
        seen.insert(resolved);
        if (!files.fileExists(resolved)) continue;
        listed.append(WorkspaceFile(resolved, name));
      }
    }
  }
  for (const QString& url : recentURLs) {
    const std::optional<QString> path = Workspace::localPath(url);
    if (!path) continue;
    // Made from the path as it was given, while the resolved path is the one compared and stored.
    const QString display = abbreviatingWithTilde(*path);
    const QString resolved = Workspace::canonical(*path);
    if (!Workspace::isDocument(resolved) || seen.contains(resolved)) continue;
    seen.insert(resolved);
    if (files.fileExists(resolved)) listed.append(WorkspaceFile(resolved, display));
  }
  return listed;
}

}  // namespace nv
