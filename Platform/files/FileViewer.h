// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shows an item selected in the desktop's file manager: the freedesktop
// FileManager1 interface on the session bus, or, where no file manager
// answers there, the item's folder opened by the desktop.
#include <QList>
#include <QString>
#include <QUrl>
#include <functional>

namespace nv::platform {

struct FileViewerRoutes {
  // Asks the file manager to show these items; false when it did not answer.
  std::function<bool(const QList<QUrl>& items)> showItems;
  // Opens a folder with the desktop's handler.
  std::function<bool(const QUrl& folder)> openFolder;

  // The session bus and QDesktopServices.
  static FileViewerRoutes system();
};

void activateFileViewerSelecting(const QString& path, const FileViewerRoutes& routes = FileViewerRoutes::system());
// The same without waiting: the file manager is asked on the work queue (one
// started on demand may take seconds), and the folder is opened on the main
// thread when it does not answer. Returns at once.
void activateFileViewerSelectingInBackground(const QString& path, FileViewerRoutes routes = FileViewerRoutes::system());

}  // namespace nv::platform
