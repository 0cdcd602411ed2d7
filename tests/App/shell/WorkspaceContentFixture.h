// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Workspace content in scene windows on a temporary folder holding a.md,
// b.md, img.png and sub/c.md: each content gets its own session and the
// in-memory settings, the window's scene state in plain texts, and scripted
// alerts.
#include <QImage>
#include <QModelIndex>
#include <deque>
#include <memory>

#include "App/shell/WorkspaceContent.h"
#include "Editor/workspace/WorkspaceSession.h"
#include "Editor/workspace/WorkspaceTree.h"
#include "Editor/workspaceui/WorkspaceOutlineModel.h"
#include "Editor/workspaceui/WorkspaceOutlineView.h"
#include "Editor/workspaceui/WorkspaceSidebar.h"
#include "Platform/files/UserDefaults.h"
#include "Platform/window/WindowFrame.h"
#include "tests/App/shell/WorkspaceWindowsFixture.h"
#include "tests/support/ScriptedDialogs.h"

namespace nv::testing {

// Tests call `show()` to get a content wired to its own window, session and saved texts, then let
// the event loop run until it has settled. The files are written anew in SetUp for each test. The
// settings are shared by all contents of one test, while the session and saved texts belong to one
// content each. TearDown lets go of the contents and sessions before the base class takes down the
// windows.
class WorkspaceContentTest : public WorkspaceWindowsTest {
 protected:
  struct Shown {
    platform::SceneWindow* window = nullptr;
    WorkspaceContent* content = nullptr;
    std::shared_ptr<WorkspaceSession> session;
    // The bindings refer to the string itself. Holding it by shared pointer keeps its address the
    // same when `Shown` is copied, so the content goes on writing to the text the test reads.
    std::shared_ptr<QString> savedGroup = std::make_shared<QString>();
    std::shared_ptr<QString> savedDocument = std::make_shared<QString>();
    std::shared_ptr<QString> savedExpanded = std::make_shared<QString>();
  };

  void SetUp() override {
    WorkspaceWindowsTest::SetUp();
    a = file(QStringLiteral("ws/a.md"), "# A\n\nFirst note.\n");
    b = file(QStringLiteral("ws/b.md"), "# B\n\nSecond note.\n");
    c = file(QStringLiteral("ws/sub/c.md"), "# C\n");
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // This creates an empty file to obtain its path; the picture is then saved over it.
    img = file(QStringLiteral("ws/img.png"), {});
    ASSERT_TRUE(picture.save(img, "PNG"));
    root = folder(QStringLiteral("ws"));
    sub = folder(QStringLiteral("ws/sub"));
  }
  void TearDown() override {
    for (Shown& shown : shownContents) {
      // The pointer is only cleared, not deleted: the content was handed to its window.
      shown.content = nullptr;
      shown.session.reset();
    }
    shownContents.clear();
    WorkspaceWindowsTest::TearDown();
  }

  // A content for a new session of the folder in a window of its own, shown.
  Shown& show(QSize size = {900, 600}) {
    Shown shown;
    shown.window = make(QStringLiteral("ws"));
    shown.session = WorkspaceWindows::share(new WorkspaceSession(root, WorkspaceFileOperations(), false));
    // With a delay this large, a timed save is not expected in the middle of a test.
    shown.session->saveDelay = 3600;
    WorkspaceContent::Inputs inputs;
    inputs.session = shown.session;
    inputs.identity = QUuid::createUuid();
    inputs.savedGroup = Binding<QString>::to(*shown.savedGroup);
    inputs.savedDocument = Binding<QString>::to(*shown.savedDocument);
    inputs.savedExpanded = Binding<QString>::to(*shown.savedExpanded);
    shown.content = new WorkspaceContent(inputs, {standard.get(), appearance.get()});
    shown.window->setContentWidget(shown.content);
    shown.window->makeKeyAndOrderFront();
    if (shown.window->frame()) shown.window->frame()->resize(size);
    platform::SceneWindow* window = shown.window;
    WorkspaceContent* content = shown.content;
    // The content has to learn its window before tests can use it. This is an EXPECT because a
    // GoogleTest ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(testwait::until([&] { return content->windowReference()->window == window; }));
    settle();
    shownContents.push_back(shown);
    return shownContents.back();
  }

  static void settle() {
    // Work posted in one turn may post more, so a single turn would not be enough.
    for (int turn = 0; turn < 4; ++turn) testwait::turn();
  }

  // The sidebar row showing `name` among the children of `parent`.
  static QModelIndex sidebarRow(WorkspaceContent& content, const QString& name, const QModelIndex& parent = {}) {
    // Only direct children of `parent` are searched: c.md is found by passing the row of "sub",
    // not from the top level. Without a match the returned index is invalid.
    QAbstractItemModel& model = content.sidebar()->controller().model();
    for (int row = 0; row < model.rowCount(parent); ++row) {
      const QModelIndex index = model.index(row, 0, parent);
      if (index.data(Qt::DisplayRole).toString() == name) return index;
    }
    return {};
  }

  std::unique_ptr<platform::UserDefaults> standard = platform::UserDefaults::inMemory();
  std::unique_ptr<platform::UserDefaults> appearance = platform::UserDefaults::inMemory();
  ScriptedDialogsScope dialogs;
  // Appending to a deque leaves references to its elements valid, so the result of one `show()`
  // can still be used after another.
  std::deque<Shown> shownContents;
  QString root, sub, a, b, c, img;
};

}  // namespace nv::testing
