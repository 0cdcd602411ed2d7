// SPDX-License-Identifier: GPL-3.0-or-later
// A note opened from a link on a real X server, with the mouse and keys
// going through the X server: a click on the link opens the note in a window
// of its own scrolled to the heading the link names; the link's menu opens it
// as a tab right after its source; typing there and a rewrite by another
// program ask the user, and the default answer keeps what was typed.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTest>

#include "App/notes/StandaloneEditors.h"
#include "MarkdownEngine/view/ClampedScrollView.h"
#include "Platform/window/WindowFrame.h"
#include "Platform/window/WindowTabGroup.h"
#include "tests/App/DocumentWindowSafety.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/Xdotool.h"

namespace nv {
namespace {

using platform::SceneWindow;

// Drives real document windows through xdotool and checks what reaches the editors, the tab group
// and the note on disk. The helpers turn a character index into a point of the window's frame,
// give that frame the X input focus and click there. Input, opening and saving all finish some
// time after the call that starts them, so the tests poll for each result before the next step
// relies on it.
class StandaloneWindowTest : public testing::DocumentWindowSafety {
 protected:
  void SetUp() override {
    // A skip returns from here before the base fixture is set up.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) GTEST_SKIP() << "needs xdotool";
    DocumentWindowSafety::SetUp();
  }
  void TearDown() override {
    // GoogleTest calls TearDown even after SetUp skipped, so the same two conditions are tested
    // again; the base is torn down only if it was set up.
    if (QGuiApplication::platformName() == QLatin1String("xcb") &&
        !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
      DocumentWindowSafety::TearDown();
  }

  // The frame point at the middle of the character at `index` of `window`'s editor.
  static QPoint framePointAt(const SceneWindow& window, qsizetype index) {
    NativeTextView& view = *viewOf(&window);
    // The affinities keep both carets on the character's own line when it touches a wrap:
    // downstream takes the start of the following line, upstream the end of the preceding one.
    // With carets at x 100 and 108 the point lies at x 104.
    const QRectF left = view.caretRectForLocation(index, platform::Affinity::downstream);
    const QRectF right = view.caretRectForLocation(index + 1, platform::Affinity::upstream);
    const QPointF at((left.x() + right.x()) / 2, left.center().y());
    // The result is relative to the frame because clickAt passes the frame's window id to xdotool,
    // which reads the coordinates against that window.
    return view.mapTo(window.frame(), view.widgetFromView(at).toPoint());
  }
  static bool focus(const SceneWindow& window) {
    // The X server's focus change and Qt's notice of it are separate events, so both are awaited.
    return testing::xdotool(
               {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window.frame()->winId())}) &&
           QTest::qWaitForWindowActive(window.frame());
  }
  static bool clickAt(const SceneWindow& window, QPoint point, int button = 1) {
    // Without focus no click is sent. Move and click go in one xdotool command, and button 3 is
    // the right button.
    return focus(window) &&
           testing::xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"),
                             QString::number(window.frame()->winId()), QString::number(point.x()),
                             QString::number(point.y()), QStringLiteral("click"), QString::number(button)});
  }
  static void saveScreen(const QString& name) {
    testwait::run(150);
    // Window id 0 grabs the whole screen, which shows an alert together with the window behind it.
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
    // A failed assertion here ends only this helper; the calling test goes on.
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(NORVEL_SCREENSHOT_DIR)));
    EXPECT_TRUE(shot.save(QStringLiteral(NORVEL_SCREENSHOT_DIR "/") + name));
  }
  qsizetype linkIndex(const SceneWindow& index) const {
    // Two past the bracket is inside the link text: if "[Other]" starts at 10, the result is 12,
    // the "t". Missing text would give -1 + 2 = 1, a wrong but plausible index, so callers first
    // wait until the text is loaded.
    return viewOf(&index)->string().indexOf(QStringLiteral("[Other]")) + 2;
  }
};

TEST_F(StandaloneWindowTest, AClickedLinkOpensTheNoteAtItsHeadingAndTypingSurvivesAnOutsideRewrite) {
  SceneWindow* index = openIndex();
  ASSERT_NE(index, nullptr);
  index->frame()->resize(720, 420);
  ASSERT_TRUE(testwait::until([&] { return viewOf(index)->string().contains(QStringLiteral("[Other]")); }));
  ASSERT_TRUE(focus(*index));
  // An active frame does not say which widget inside it has the keyboard, so the editor is focused
  // separately.
  viewOf(index)->setFocus();
  ASSERT_TRUE(testwait::until([&] { return viewOf(index)->hasFocus(); }));
  testwait::run(100);
  testshot::save(*index->frame(), QStringLiteral("standalone-window-source.png"));
  ASSERT_TRUE(clickAt(*index, framePointAt(*index, linkIndex(*index))));

  AppDocument* document = nullptr;
  ASSERT_TRUE(testwait::until([&] { return (document = documentAt(otherNote)) != nullptr; }));
  SceneWindow* other = shownWindow(document);
  ASSERT_NE(other, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(other->frame()));
  ASSERT_TRUE(testwait::until([&] { return revealed(other, QStringLiteral("Goals")); }));
  EXPECT_GT(screenOf(other)->pane()->scrollView()->clipOrigin().y(), 0) << "scrolled to the heading";
  EXPECT_NE(other->frame(), index->frame());
  testwait::run(200);
  testshot::save(*other->frame(), QStringLiteral("standalone-window-revealed.png"));

  // Typing at the end, then another program rewrites the note.
  ASSERT_TRUE(focus(*other));
  viewOf(other)->setFocus();
  ASSERT_TRUE(testwait::until([&] { return viewOf(other)->hasFocus(); }));
  // The caret goes to the end first, because the checks below expect the typed word as the last
  // text of the note.
  ASSERT_TRUE(testing::xdotool({QStringLiteral("key"), QStringLiteral("ctrl+End")}));
  ASSERT_TRUE(testing::xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                                QStringLiteral("--"), QStringLiteral("Mine")}));
  // The outside rewrite must meet a document that already holds the typed text; otherwise there
  // would be no conflict to ask about.
  ASSERT_TRUE(testwait::until([&] { return document->file().text().endsWith(QStringLiteral("Mine")); }));
  rewrite(otherNote, "# Other\n\nRewritten elsewhere.\n");
  QMessageBox* box = messageBox(QStringLiteral("“Other.md” was changed by another application."));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->windowModality(), Qt::WindowModal);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
  saveScreen(QStringLiteral("standalone-window-changed-alert.png"));
  // While the question is open, the other program's version stays on disk untouched.
  EXPECT_EQ(read(otherNote), QByteArray("# Other\n\nRewritten elsewhere.\n"));

  // Return takes the default answer, "Keep My Version".
  ASSERT_TRUE(
      testing::xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(box->winId())}));
  ASSERT_TRUE(QTest::qWaitForWindowActive(box));
  ASSERT_TRUE(testing::xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
  // Keeping the user's version replaces the outside rewrite on disk with the earlier text plus the
  // typed word.
  ASSERT_TRUE(testwait::until([&] { return read(otherNote) == otherText() + "Mine"; }));
  // The edited mark may clear later than the file changes, so it is polled too.
  EXPECT_TRUE(testwait::until([&] { return !other->isDocumentEdited(); }));
}

TEST_F(StandaloneWindowTest, TheLinkMenuOpensTheNoteAsATabAfterItsSource) {
  SceneWindow* index = openIndex();
  ASSERT_NE(index, nullptr);
  index->frame()->resize(720, 420);
  ASSERT_TRUE(testwait::until([&] { return viewOf(index)->string().contains(QStringLiteral("[Other]")); }));
  testwait::run(100);
  ASSERT_TRUE(clickAt(*index, framePointAt(*index, linkIndex(*index)), 3));
  QMenu* menu = nullptr;
  // The popup is null until the right click has been handled, and the assignment inside the
  // condition keeps the menu for the steps below.
  ASSERT_TRUE(testwait::until([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
  testwait::run(100);
  // Down to "Open Link in New Tab", the second item.
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(testing::xdotool({QStringLiteral("key"), QStringLiteral("Down")}));
  ASSERT_TRUE(testwait::until([&] { return menu->activeAction(); }));
  // Checking the label before Return makes a changed menu order fail here instead of triggering
  // another command.
  ASSERT_EQ(menu->activeAction()->text(), QStringLiteral("Open Link in New Tab"));
  ASSERT_TRUE(testing::xdotool({QStringLiteral("key"), QStringLiteral("Return")}));

  AppDocument* document = nullptr;
  ASSERT_TRUE(testwait::until([&] { return (document = documentAt(otherNote)) != nullptr; }));
  SceneWindow* other = shownWindow(document);
  ASSERT_NE(other, nullptr);
  // The document can exist before its window has joined the source's group, so the group is
  // awaited separately.
  ASSERT_TRUE(testwait::until([&] { return index->tabGroup() != nullptr; }));
  EXPECT_EQ(index->tabGroup()->windows(), (QList<platform::TabbedWindow*>{index, other}));
  EXPECT_EQ(other->frame(), index->frame()) << "one frame for the group";
  // The heading named by the link must be revealed on the menu's path as well, not only after a
  // plain click.
  ASSERT_TRUE(testwait::until([&] { return revealed(other, QStringLiteral("Goals")); }));
  testwait::run(200);
  testshot::save(*other->frame(), QStringLiteral("standalone-window-new-tab.png"));
}

}  // namespace
}  // namespace nv
