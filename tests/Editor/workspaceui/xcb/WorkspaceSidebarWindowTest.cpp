// SPDX-License-Identifier: GPL-3.0-or-later
// The workspace sidebar in a real window over a temporary workspace: a click
// opens a document and marks its row, a double click unfolds a folder, the
// Right key unfolds the one below it, a note ten folders deep keeps its
// name readable; screenshots after each step.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "Editor/workspace/WorkspaceDocument.h"
#include "Editor/workspace/WorkspaceSession.h"
#include "Editor/workspace/WorkspaceTree.h"
#include "Editor/workspaceui/WorkspaceCellDelegate.h"
#include "Editor/workspaceui/WorkspaceOutlineView.h"
#include "Editor/workspaceui/WorkspaceSidebar.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/WorkspaceSessionSandbox.h"

namespace nv {
namespace {

// The fixture fills a workspace folder and opens a session on it, but leaves the window to show(),
// because each test picks its own style and width. The tests then act through the window, the
// outline or the session and check that the others follow: a click changes the session's document,
// and a document opened in the session reveals its row. Results are awaited with a polling helper,
// since they may arrive only after events have run. The sidebar refers to the session, so the
// window must always go first.
class WorkspaceSidebarWindowTest : public testing::WorkspaceSessionSandbox {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    WorkspaceSessionSandbox::SetUp();
    for (const char* folder : {"ws/Drafts/Inner", "ws/Archive"}) ASSERT_TRUE(QDir().mkpath(path(folder)));
    for (const char* name : {"notes.md", "a rather long document name that will not fit.md", "pic.png", "Drafts/d.md",
                             "Drafts/Inner/deep.md"}) {
      write(ws(QString::fromUtf8(name)), "text\n");
    }
    session = std::make_unique<WorkspaceSession>(path("ws"), WorkspaceFileOperations(), true);
  }
  void TearDown() override {
    // Destroying the window takes its child sidebar along while the session it refers to still
    // exists.
    window.reset();
    WorkspaceSessionSandbox::TearDown();
  }

  // An empty style asks for the plain look. The session is not rebuilt, so a second call shows
  // whatever state the first one left in it.
  void show(std::optional<SidebarStyle> style, int width = 260) {
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    sidebar = new WorkspaceSidebar(*session, std::move(style), nullptr, window.get());
    layout->addWidget(sidebar);
    window->setGeometry(40, 40, width, 300);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  WorkspaceOutlineView& view() { return *sidebar->controller().outlineView; }
  QModelIndex row(const QString& url) { return sidebar->controller().rowOfURL(url).value_or(QModelIndex()); }
  // Maps a point 30 pixels into the row from viewport to window coordinates, as the clicks go to
  // the window's handle. The row must already be visible.
  QPoint centre(const QString& url) {
    const QRect rect = view().visualRect(row(url));
    return view().viewport()->mapTo(window.get(), QPoint(rect.left() + 30, rect.center().y()));
  }

  std::unique_ptr<QWidget> window;
  WorkspaceSidebar* sidebar = nullptr;
};

TEST_F(WorkspaceSidebarWindowTest, ClickDoubleClickAndKeys) {
  show(SidebarStyle{platform::Color::srgb(0.85, 0.88, 0.95), platform::Color::srgb(0.2, 0.4, 0.9),
                    platform::Color::srgb(0.15, 0.15, 0.2), platform::Color::srgb(0.45, 0.45, 0.5),
                    platform::Color::srgb(0.25, 0.5, 0.85), 8});
  testshot::save(*window, "sidebar-initial.png");

  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, centre(ws("notes.md")));
  // There may be no document until the click has taken effect, so the pointer is checked before
  // its URL.
  ASSERT_TRUE(testwait::until([&] { return session->document() && session->document()->url() == ws("notes.md"); }));
  testwait::run(30);
  // The open document's row is set in demi-bold. Once another document opens further down, the
  // same row must be back to normal weight.
  EXPECT_EQ(row(ws("notes.md")).data(Qt::FontRole).value<QFont>().weight(), QFont::DemiBold);
  testshot::save(*window, "sidebar-clicked.png");

  QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, centre(ws("Drafts")));
  ASSERT_TRUE(testwait::until([&] { return view().isExpanded(row(ws("Drafts"))); }));
  // The view and the session's tree each keep track of expanded folders, and both must agree.
  EXPECT_TRUE(session->tree().isExpanded(ws("Drafts")));
  EXPECT_EQ(session->document()->url(), ws("notes.md")) << "a folder opens nothing";
  testshot::save(*window, "sidebar-expanded.png");

  // The click only makes the folder the current row. Right then unfolds it, and Down steps onto
  // deep.md, which opens just by being reached with the keyboard.
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, centre(ws("Drafts/Inner")));
  QTest::keyClick(window->windowHandle(), Qt::Key_Right);
  ASSERT_TRUE(testwait::until([&] { return session->tree().isExpanded(ws("Drafts/Inner")); }));
  QTest::keyClick(window->windowHandle(), Qt::Key_Down);
  ASSERT_TRUE(testwait::until([&] { return session->document()->url() == ws("Drafts/Inner/deep.md"); }));
  testwait::run(30);
  EXPECT_EQ(row(ws("notes.md")).data(Qt::FontRole).value<QFont>().weight(), QFont::Normal);
  testshot::save(*window, "sidebar-keys.png");

  // A file made on disk shows through the watcher.
  view().expand(row(ws("Archive")));
  write(ws("Archive/new.md"), "new\n");
  ASSERT_TRUE(testwait::until([&] { return row(ws("Archive/new.md")).isValid(); }));
  testshot::save(*window, "sidebar-watched.png");
}

// In a sidebar as wide as a window gives it, a note ten folders deep shows
// the start of its name: the levels narrow while it is shown, with a style
// and without, and widen again once its folders close.
TEST_F(WorkspaceSidebarWindowTest, ANoteTenFoldersDeepShowsItsName) {
  QString deep;
  // Builds "Level 1/Level 2/" and so on down to "Level 10/", so that one mkpath call creates the
  // whole chain.
  for (int level = 1; level <= 10; ++level) deep += QStringLiteral("Level %1/").arg(level);
  ASSERT_TRUE(QDir().mkpath(ws(deep)));
  const QString note = ws(deep + QStringLiteral("Meeting notes from the deepest folder.md"));
  write(note, "deep\n");
  for (const bool styled : {true, false}) {
    SCOPED_TRACE(styled ? "styled" : "plain");
    std::optional<SidebarStyle> style;
    if (styled) {
      style = SidebarStyle{platform::Color::srgb(0.85, 0.88, 0.95), std::nullopt,
                           platform::Color::srgb(0.15, 0.15, 0.2),  platform::Color::srgb(0.45, 0.45, 0.5),
                           platform::Color::srgb(0.25, 0.5, 0.85),  8};
    }
    // Both passes share the session, and after the first one it still has the deep note open.
    // Going back to a top-level note gives a shallow tree to measure from.
    ASSERT_TRUE(session->open(ws("notes.md"), false));
    show(style, 230);
    // levelIndentation() is the full step for one level, while indentation() is the step in use at
    // the moment. They are equal until depth forces the levels to narrow.
    const int levelIndentation = view().levelIndentation();
    EXPECT_EQ(view().indentation(), levelIndentation) << "a shallow tree keeps its indentation";
    if (styled) EXPECT_EQ(levelIndentation, 14);

    ASSERT_TRUE(session->open(note, false));
    // Opening the note unfolds its ten parent folders, and its row can be found only after that.
    ASSERT_TRUE(testwait::until([&] { return row(note).isValid(); }));
    testwait::run(30);
    testshot::save(*window, styled ? "sidebar-deep-styled.png" : "sidebar-deep-plain.png");
    const QModelIndex index = row(note);
    const QRect label = WorkspaceCellDelegate::labelRect(view().visualRect(index));
    EXPECT_LE(label.right(), view().viewport()->width());
    // The font comes from the row itself, because the open document's heavier weight makes its
    // name wider.
    const QFontMetrics metrics(index.data(Qt::FontRole).value<QFont>());
    const QString name = index.data().toString();
    const QString shown = WorkspaceCellDelegate::elidedName(metrics, name, label.width());
    // There must be room for five characters and an ellipsis, here "Meeti…". The next check asks a
    // little less of the elided text, only that it begins with "Mee".
    EXPECT_GE(label.width(), metrics.horizontalAdvance(name.left(5) + QChar(0x2026))) << qPrintable(shown);
    EXPECT_TRUE(shown.startsWith(name.left(3))) << qPrintable(shown);
    EXPECT_LT(view().indentation(), levelIndentation);
    // Narrowing stops at half the full step: with the styled 14, the step in use must lie between
    // 7 and 13.
    EXPECT_GE(view().indentation(), levelIndentation / 2);

    // Folding the top folder hides all ten levels at once, and the full step must be back by the
    // time collapse() returns. It also leaves the tree shallow for the next pass.
    view().collapse(row(ws(QStringLiteral("Level 1"))));
    EXPECT_EQ(view().indentation(), levelIndentation) << "the levels widen again";
    // The old sidebar is gone before the next pass opens another note in the shared session.
    window.reset();
  }
}

TEST_F(WorkspaceSidebarWindowTest, PlainLookWithoutAStyle) {
  show(std::nullopt);
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, centre(ws("pic.png")));
  // A picture is awaited through displayedURL() and not through document(), which the other tests
  // use for notes.
  ASSERT_TRUE(testwait::until([&] { return session->displayedURL() == ws("pic.png"); }));
  testwait::run(30);
  EXPECT_EQ(sidebar->controller().selectedNode()->item.url, ws("pic.png"));
  testshot::save(*window, "sidebar-plain.png");
}

}  // namespace
}  // namespace nv
