// SPDX-License-Identifier: GPL-3.0-or-later
// Which workspace files are open in the application now: the current
// documents of the workspace windows, then every document window's file.
#include <QStringList>
#include <QUrl>

#include "App/plugincontrol/PluginController.h"
#include "Platform/files/Paths.h"
#include "Platform/runtime/DocumentController.h"
#include "Platform/runtime/MainThread.h"

namespace nv {

namespace {

PluginController::OpenDocumentsLookup& openDocumentsLookup() {
  static PluginController::OpenDocumentsLookup lookup = nullptr;
  return lookup;
}

// A local path, or the path of a file URL.
QString localPath(const QString& location) {
  if (location.startsWith(QLatin1String("file:"))) return QUrl(location).toLocalFile();
  return location;
}

// The names on the way to the item, links resolved and "." and ".." gone.
QStringList components(const QString& path) {
  return platform::paths::resolvingSymlinks(path).split(u'/', Qt::SkipEmptyParts);
}

}  // namespace

void PluginController::installOpenDocumentsLookup(OpenDocumentsLookup lookup) { openDocumentsLookup() = lookup; }

QSet<QString> PluginController::openDocumentPaths(const QUrl& root) {
  Q_ASSERT(platform::isMainThread());
  const QStringList rootComponents = components(root.toLocalFile());
  QList<QString> locations;
  if (const OpenDocumentsLookup lookup = openDocumentsLookup()) locations = lookup();
  if (const platform::DocumentController* controller = platform::DocumentController::shared()) {
    for (const platform::DocumentController::Document* document : controller->documents()) {
      if (const std::optional<QString> file = document->fileURL()) locations.append(*file);
    }
  }
  QSet<QString> paths;
  for (const QString& location : std::as_const(locations)) {
    const QString path = localPath(location);
    if (path.isEmpty() || !path.startsWith(u'/')) continue;
    const QStringList parts = components(path);
    if (parts.size() <= rootComponents.size()) continue;
    // Exact, case-sensitive comparison of every component of the root.
    bool below = true;
    for (qsizetype i = 0; i < rootComponents.size() && below; ++i) below = parts[i] == rootComponents[i];
    if (below) paths.insert(parts.mid(rootComponents.size()).join(u'/'));
  }
  return paths;
}

}  // namespace nv
