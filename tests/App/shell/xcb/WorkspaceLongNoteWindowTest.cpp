// SPDX-License-Identifier: GPL-3.0-or-later
// A long note in a workspace window on a real X server: its words show,
// plain, while its parse runs off the main thread, which keeps turning, and
// the styled editor takes over once the parse lands, with the keys typed
// meanwhile; a tab switching to a long note shows its words plain over the
// editor meanwhile and keeps the keys typed for the new note; a tab
// switching (back) to a long note another tab shows takes that tab's parse
// instead of starting another.
#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>
#include <QTest>

#include "App/editorwindow/MarkdownEditorPane.h"
#include "App/editorwindow/PlainTextPreview.h"
#include "App/shell/WorkspaceContent.h"
#include "App/shell/WorkspaceDocumentPane.h"
#include "Editor/workspace/WorkspaceDocument.h"
#include "Editor/workspace/WorkspaceSession.h"
#include "MarkdownEngine/configuration/ParsePrefetch.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/window/WindowFrame.h"
#include "Platform/window/WindowTabGroup.h"
#include "tests/App/shell/WorkspaceScreenFixture.h"
#include "tests/support/HeldPreParse.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/Xdotool.h"

namespace nv::testing {
namespace {

class WorkspaceLongNoteWindowTest : public WorkspaceScreenTest {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) GTEST_SKIP() << "needs xdotool";
    WorkspaceScreenTest::SetUp();
  }

  // A note of about 3 MB.
  static QByteArray longNote() {
    QByteArray note = "# A long note\n\n";
    while (note.size() < 3'000'000) note += "A paragraph of a long note with *some* words in it.\n\n";
    return note;
  }
  // The window's content once it has its document pane.
  static WorkspaceContent& contentOf(platform::SceneWindow& window) {
    WorkspaceScreen& screen = screenOf(window);
    EXPECT_TRUE(testwait::until([&] { return screen.content() && screen.content()->documentPane(); }, 20000));
    return *screen.content();
  }
  // The plain words are on screen, painted.
  static bool showsPlainWords(const MarkdownEditorPane& pane) {
    const auto* preview = static_cast<const PlainTextPreview*>(pane.plainPreview());
    return preview && preview->isVisible() && preview->paintedLines() > 3;
  }
};

TEST_F(WorkspaceLongNoteWindowTest, ALongNotesWordsShowPlainInItsTabWhileItsParseRuns) {
  const QByteArray note = longNote();
  const QString path = file(QStringLiteral("ws/Long.md"), note);
  const QString root = folder(QStringLiteral("ws"));
  HeldPreParse held;
  platform::SceneWindow* window =
      made(WorkspaceScreen::folderScene(), std::any(root),
           {{WorkspaceScreen::documentKey(), path}, {WorkspaceScreen::initializedKey(), true}});
  ASSERT_TRUE(activate(*window));
  WorkspaceContent& content = contentOf(*window);
  MarkdownEditorPane& pane = content.documentPane()->editor();

  // The words are on screen and the main thread keeps turning: it never waits for the parse.
  ASSERT_TRUE(testwait::until([&] { return showsPlainWords(pane); }, 20000));
  ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("--"),
                       QStringLiteral("Z")}));
  EXPECT_TRUE(keepsTurning());
  EXPECT_TRUE(ParsePrefetch::isParsing(content.session().document()->text()));
  EXPECT_EQ(pane.coordinator(), nullptr);
  testshot::save(*window->frame(), QStringLiteral("workspace-long-note-plain.png"));

  // The editor takes over with the keys typed meanwhile.
  held.release();
  ASSERT_TRUE(testwait::until([&] { return pane.coordinator() && pane.coordinator()->textView(); }, 20000));
  NativeTextView* view = pane.coordinator()->textView();
  EXPECT_EQ(pane.plainPreview(), nullptr);
  EXPECT_TRUE(testwait::until([&] { return view->string().startsWith(u"Z# A long note"); }, 20000))
      << view->string().left(20).toStdString();
  EXPECT_EQ(view->string().size(), note.size() + 1);
  EXPECT_TRUE(testwait::until([&] { return contents(path).startsWith("Z# A long note"); }, 20000));
  testshot::save(*window->frame(), QStringLiteral("workspace-long-note-styled.png"));
}

TEST_F(WorkspaceLongNoteWindowTest, ATabSwitchingToALongNoteKeepsTheKeysTypedWhileItsParseRuns) {
  const QByteArray note = longNote();
  const QString path = file(QStringLiteral("ws/Long.md"), note);
  const QString shortNote = file(QStringLiteral("ws/Short.md"), "# Short\n");
  const QString root = folder(QStringLiteral("ws"));
  platform::SceneWindow* window =
      made(WorkspaceScreen::folderScene(), std::any(root),
           {{WorkspaceScreen::documentKey(), shortNote}, {WorkspaceScreen::initializedKey(), true}});
  ASSERT_TRUE(activate(*window));
  WorkspaceContent& content = contentOf(*window);
  MarkdownEditorPane& pane = content.documentPane()->editor();
  ASSERT_TRUE(testwait::until([&] { return pane.coordinator() && pane.coordinator()->textView(); }));
  NativeTextView* view = pane.coordinator()->textView();
  ASSERT_TRUE(testwait::until([&] { return QApplication::focusWidget() == view; }));

  // The long note opened in the tab; its parse held once done.
  HeldPreParse held;
  ASSERT_TRUE(content.session().open(path, true));
  ASSERT_TRUE(testwait::until([&] { return showsPlainWords(pane); }, 20000));
  ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("--"),
                       QStringLiteral("Z")}));
  EXPECT_TRUE(keepsTurning());
  EXPECT_TRUE(ParsePrefetch::isParsing(content.session().document()->text()));
  EXPECT_TRUE(view->string().startsWith(u"# Short"));
  testshot::save(*window->frame(), QStringLiteral("workspace-long-note-switch-plain.png"));

  held.release();
  EXPECT_TRUE(testwait::until([&] { return view->string().startsWith(u"Z# A long note"); }, 20000))
      << view->string().left(20).toStdString();
  EXPECT_EQ(pane.plainPreview(), nullptr);
  EXPECT_TRUE(testwait::until([&] { return contents(path).startsWith("Z# A long note"); }, 20000));
  EXPECT_EQ(contents(shortNote), QByteArray("# Short\n"));
  testshot::save(*window->frame(), QStringLiteral("workspace-long-note-switch-styled.png"));
}

TEST_F(WorkspaceLongNoteWindowTest, ATabSwitchingBackToALongNoteAnotherTabShowsParsesNothing) {
  const QByteArray note = longNote();
  const QString path = file(QStringLiteral("ws/Long.md"), note);
  const QString shortNote = file(QStringLiteral("ws/Short.md"), "# Short\n");
  const QString root = folder(QStringLiteral("ws"));
  // A tab on `opened` whose editor shows its text, styled.
  const auto tabOn = [&](const QString& opened) {
    platform::SceneWindow* window =
        made(WorkspaceScreen::folderScene(), std::any(root),
             {{WorkspaceScreen::documentKey(), opened}, {WorkspaceScreen::initializedKey(), true}});
    EXPECT_TRUE(activate(*window));
    return window;
  };
  const auto shows = [](WorkspaceContent& content, const QString& opened) {
    MarkdownEditorPane& pane = content.documentPane()->editor();
    WorkspaceDocument* document = content.session().document();
    return testwait::until(
        [&] {
          NativeTextViewCoordinator* coordinator = pane.coordinator();
          return document && document->url() == opened && coordinator && !pane.plainPreview() &&
                 coordinator->textView()->string() == document->text() && coordinator->cachedParsedText &&
                 *coordinator->cachedParsedText == document->text();
        },
        20000);
  };
  platform::SceneWindow* firstTab = tabOn(path);
  WorkspaceContent& first = contentOf(*firstTab);
  ASSERT_TRUE(shows(first, path));
  platform::SceneWindow* secondTab = tabOn(shortNote);
  WorkspaceContent& second = contentOf(*secondTab);
  ASSERT_TRUE(shows(second, shortNote));
  const quint64 started = ParsePrefetch::startedCount();

  // The second tab goes to the long note, back to the short one and to the
  // long one again: each time it takes the parse the first tab shows.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(second.session().open(path, true));
    ASSERT_TRUE(shows(second, path));
    EXPECT_EQ(second.documentPane()->editor().coordinator()->cachedParsedDocument,
              first.documentPane()->editor().coordinator()->cachedParsedDocument);
    ASSERT_TRUE(second.session().open(shortNote, true));
    ASSERT_TRUE(shows(second, shortNote));
  }
  EXPECT_EQ(ParsePrefetch::startedCount(), started);

  // The two as tabs of one window, selected in turn: each shows what it holds.
  platform::WindowTabGroup::addTabbedWindow(*firstTab, *secondTab, platform::WindowTabGroup::Ordering::above);
  platform::WindowTabGroup* group = firstTab->tabGroup();
  ASSERT_NE(group, nullptr);
  for (platform::SceneWindow* tab : {secondTab, firstTab, secondTab, firstTab}) {
    group->setSelectedWindow(tab);
    ASSERT_TRUE(activate(*tab));
  }
  ASSERT_TRUE(shows(first, path));
  ASSERT_TRUE(shows(second, shortNote));
  EXPECT_EQ(ParsePrefetch::startedCount(), started);

  // With no tab on it any more, the note read again is parsed once, off the main thread.
  ASSERT_TRUE(first.session().open(shortNote, true));
  ASSERT_TRUE(shows(first, shortNote));
  ASSERT_TRUE(first.session().open(path, true));
  ASSERT_TRUE(shows(first, path));
  EXPECT_EQ(ParsePrefetch::startedCount(), started + 1);
}

}  // namespace
}  // namespace nv::testing
