// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QUrl>

#include "Platform/files/FileViewer.h"

namespace nv::platform {
namespace {

// Calls activateFileViewerSelecting with two recording routes in place of the desktop: the first
// is offered the item, and only when it answers false is the second given the item's folder.
TEST(FileViewerTest, ShowsTheItemOrOpensItsFolder) {
  QList<QUrl> shown;
  QList<QUrl> opened;
  bool answers = true;
  const FileViewerRoutes routes{[&](const QList<QUrl>& items) {
                                  shown += items;
                                  // Read at each call, so changing the variable later switches the
                                  // route's answer although routes is const.
                                  return answers;
                                },
                                [&](const QUrl& folder) {
                                  opened.append(folder);
                                  return true;
                                }};
  activateFileViewerSelecting(QStringLiteral("/ws/a b/c#1.md"), routes);
  // The name holds a space and a '#', which in a URL parsed from plain text would begin a fragment
  // and cut the name short.
  EXPECT_EQ(shown, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/ws/a b/c#1.md"))});
  EXPECT_TRUE(opened.isEmpty());
  answers = false;
  activateFileViewerSelecting(QStringLiteral("/ws/a b/c#1.md"), routes);
  EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/ws/a b"))});
}

}  // namespace
}  // namespace nv::platform
