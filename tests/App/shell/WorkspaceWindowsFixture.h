// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Workspace windows on temporary folders: an opener that makes each window
// in a frame of its own and registers it with its tab (as the workspace
// screen does), the sessions the windows' screens hold, and a registry that
// starts and ends empty.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "App/notes/EditorSide.h"
#include "App/shell/WorkspaceWindows.h"
#include "Editor/workspace/WorkspaceSession.h"
#include "Editor/workspace/WorkspaceTree.h"
#include "Editor/workspaceui/WorkspaceTab.h"
#include "Platform/files/Paths.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/SceneWindows.h"
#include "tests/support/ScopedEnvironment.h"

namespace nv::testing {

class WorkspaceWindowsTest : public SceneWindowTest {
 protected:
  struct Opened {
    platform::SceneWindow* window = nullptr;
    std::shared_ptr<WorkspaceSession> session;
    std::shared_ptr<EditorSide> side;
  };

  void SetUp() override {
    ASSERT_TRUE(temporary_.isValid());
    // Trashed documents go to a Trash of the test's own, never the user's.
    environment_.set("XDG_DATA_HOME", QFile::encodeName(folder(QStringLiteral(".data"))));
    resetRegistry();
  }
  void TearDown() override {
    opened.clear();
    SceneWindowTest::TearDown();
    resetRegistry();
    testwait::turn();
    environment_.restore();
  }

  static void resetRegistry() {
    WorkspaceWindows::registry().clear();
    WorkspaceWindows::pendingFolders().clear();
    WorkspaceWindows::placements().clear();
    WorkspaceWindows::queuedTabs().clear();
    WorkspaceWindows::opener() = {};
    WorkspaceWindows::folderOpenRequested() = false;
    WorkspaceWindows::pendingLifetime() = WorkspaceWindows::defaultPendingLifetime;
  }

  // A path below the temporary folder, its parents made.
  QString file(const QString& relative, const QByteArray& bytes) const {
    const QString path = temporary_.filePath(relative);
    QDir().mkpath(platform::paths::deletingLastComponent(path));
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    return platform::paths::canonical(path);
  }
  static QByteArray contents(const QString& path) {
    QFile in(path);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<unreadable>");
  }
  QString folder(const QString& relative) const {
    QDir().mkpath(temporary_.filePath(relative));
    return platform::paths::canonical(temporary_.filePath(relative));
  }
  QString link(const QString& relative, const QString& target) const {
    const QString path = temporary_.filePath(relative);
    EXPECT_TRUE(QFile::link(target, path));
    return path;
  }
  // Puts a file where the document's folder was, so that neither the
  // document nor a copy beside it can be saved (also for a user whom
  // permissions do not stop). The folder must not be the workspace's root.
  static void makeUnsavable(const QString& document) {
    const QString folder = QFileInfo(document).absolutePath();
    ASSERT_TRUE(QDir(folder).removeRecursively());
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  }

  // A window for the tab, registered with it, as the workspace screen makes one.
  Opened openWindow(const WorkspaceTab& tab) {
    Opened result;
    result.window = make(tab.root.fileName());
    result.session =
        WorkspaceWindows::share(new WorkspaceSession(tab.root.toLocalFile(), WorkspaceFileOperations(), false));
    result.session->saveDelay = 3600;
    if (tab.initial.kind == WorkspaceTab::Content::Kind::document) {
      result.session->open(tab.initial.url.toLocalFile(), false);
    }
    result.session->tree().restoreExpanded(tab.expanded);
    result.side = makeSide();
    result.side->window = result.window;
    WorkspaceWindows::registerWindow(*result.window, result.session, result.side, tab);
    opened.push_back(result);
    return result;
  }
  // Installs an opener that opens a window for every tab.
  void installWindowOpener() {
    WorkspaceWindows::installOpener([this](const WorkspaceTab& tab) {
      requested.append(tab);
      openWindow(tab);
    });
  }
  // A window made and registered by hand for a session of `root`.
  Opened registerNew(const QString& root) {
    return openWindow(
        WorkspaceTab::make(QUrl::fromLocalFile(root), WorkspaceTab::Content::empty(), {}, QUuid::createUuid()));
  }

  static std::shared_ptr<EditorSide> makeSide() { return std::make_shared<EditorSide>(); }

  std::vector<Opened> opened;
  QList<WorkspaceTab> requested;

 private:
  QTemporaryDir temporary_;
  ScopedEnvironment environment_;
};

}  // namespace nv::testing
