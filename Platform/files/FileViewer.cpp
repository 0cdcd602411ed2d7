// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/files/FileViewer.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>

#include "Platform/runtime/Scheduler.h"
#include "Platform/runtime/WorkQueue.h"

namespace nv::platform {

namespace {

// Asks a file manager over D-Bus to show an item, and opens the item's folder when that fails.
// Both entry points try showItems first and turn to openFolder only when showItems is empty or
// answers false; the routes are plain function objects, so a caller can pass its own. The direct
// variant does both steps on the calling thread, while the background one makes the bus call on
// the work queue and hands the folder to the main thread.
bool showItemsOnSessionBus(const QList<QUrl>& items) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  QStringList uris;
  for (const QUrl& item : items) uris.append(item.toString(QUrl::FullyEncoded));
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
  call << uris << QString();
  // A file manager started on demand may take a moment.
  const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
  // An error reply, a timeout among them, has another message type and so counts as not answered.
  return reply.type() == QDBusMessage::ReplyMessage;
}

}  // namespace

FileViewerRoutes FileViewerRoutes::system() {
  return {showItemsOnSessionBus, [](const QUrl& folder) { return QDesktopServices::openUrl(folder); }};
}

void activateFileViewerSelecting(const QString& path, const FileViewerRoutes& routes) {
  if (routes.showItems && routes.showItems({QUrl::fromLocalFile(path)})) return;
  if (routes.openFolder) routes.openFolder(QUrl::fromLocalFile(QFileInfo(path).path()));
}

void activateFileViewerSelectingInBackground(const QString& path, FileViewerRoutes routes) {
  workqueue::async(workqueue::QualityOfService::userInteractive, [path, routes = std::move(routes)] {
    if (routes.showItems && routes.showItems({QUrl::fromLocalFile(path)})) return;
    Scheduler::mainAsync([path, open = routes.openFolder] {
      if (open) open(QUrl::fromLocalFile(QFileInfo(path).path()));
    });
  });
}

}  // namespace nv::platform
