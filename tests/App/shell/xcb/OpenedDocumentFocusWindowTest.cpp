// SPDX-License-Identifier: GPL-3.0-or-later
// A document window opened with a file takes keys at once on a real X
// server: no click, no focus given by the test. Keys typed through the X
// server land at the start of the note, for a short note and for a long one
// whose editor is made after the window's first frame; the editor's page
// stays where the first frame put it. Keys typed into a window whose file is
// still being read wait for its text and then land at the start, in order.
// A long note's words show, plain, while its parse is still running, and the
// window keeps turning until the parse lands and the editor takes over; read
// anew after another program changed it, the shown text stays, with the keys
// typed held, until the new text's parse lands.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QToolBar>

#include "App/chrome/ThemedPage.h"
#include "App/documents/DocumentFile.h"
#include "App/editorwindow/EditorScreen.h"
#include "App/editorwindow/MarkdownEditorPane.h"
#include "App/editorwindow/PlainTextPreview.h"
#include "MarkdownEngine/configuration/ParsePrefetch.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/window/WindowFrame.h"
#include "tests/App/shell/DocumentWindowsFixture.h"
#include "tests/support/HeldPreParse.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/Xdotool.h"

namespace nv {
namespace {

using testing::HeldPreParse;
using testing::HeldReads;
using testing::keepsTurning;

// Where each widget from `widget` up to its window sits, for a failure's message.
std::string ancestry(const QWidget* widget) {
  std::string text;
  for (; widget; widget = widget->parentWidget()) {
    const QRect g = widget->geometry();
    text += std::string(widget->metaObject()->className()) + "@" + std::to_string(g.x()) + "," + std::to_string(g.y()) +
            " " + std::to_string(g.width()) + "x" + std::to_string(g.height()) + "; ";
  }
  return text;
}

class OpenedDocumentFocusTest : public testing::DocumentWindowsTest {
 protected:
  void SetUp() override {
    if (QApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    if (!testing::xdotool({QStringLiteral("version")})) GTEST_SKIP() << "needs xdotool";
    DocumentWindowsTest::SetUp();
  }
  void TearDown() override {
    if (QApplication::platformName() != QLatin1String("xcb")) return;
    DocumentWindowsTest::TearDown();
  }
};

TEST_F(OpenedDocumentFocusTest, TypedKeysReachTheNoteWithoutAClick) {
  struct Case {
    const char* name;
    QByteArray note;
  };
  QByteArray longNote;
  while (longNote.size() < 300'000) longNote += "A paragraph of a long note with *some* words in it.\n\n";
  const std::vector<Case> cases{{"short", "# Short note\n\nBody.\n"}, {"long", longNote}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString file = write(QStringLiteral("%1.md").arg(QLatin1String(c.name)), c.note);
    const Answer answer = open(file);
    ASSERT_NE(answer.document, nullptr);
    platform::SceneWindow* window = answer.document->windows().first();
    platform::WindowFrame* frame = window->frame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    auto* screen = dynamic_cast<EditorScreen*>(window->contentWidget());
    ASSERT_TRUE(screen && screen->pane());
    MarkdownEditorPane* pane = screen->pane();
    // The window's own layout settled (a loaded machine may still hold its
    // requests): from here only the typing could move the page.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QPoint pageAtFirstFrame = pane->page()->mapTo(frame, QPoint(0, 0));
    const bool toolbarAtFirstFrame = window->toolBar()->isVisible();
    ASSERT_TRUE(testwait::until([&] { return pane->coordinator() && pane->coordinator()->textView(); }, 20000));
    // The window takes the X focus as a window manager would give it; the
    // text view inside is not touched.
    ASSERT_TRUE(
        testing::xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(frame->winId())}));
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    EXPECT_EQ(frame->focusWidget(), static_cast<QWidget*>(pane->coordinator()->textView()));

    ASSERT_TRUE(testing::xdotool(
        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("--"), "xyz"}));
    const QString expected = QStringLiteral("xyz") + QString::fromUtf8(c.note);
    EXPECT_TRUE(testwait::until([&] { return answer.document->file().text() == expected; }, 10000))
        << answer.document->file().text().left(40).toStdString();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(pane->page()->mapTo(frame, QPoint(0, 0)), pageAtFirstFrame)
        << "toolbar " << toolbarAtFirstFrame << " -> " << window->toolBar()->isVisible();
    testshot::save(*frame, QStringLiteral("opened-document-typed-%1.png").arg(QLatin1String(c.name)));
    window->close();
    testwait::run(100);
  }
}

TEST_F(OpenedDocumentFocusTest, KeysTypedBeforeTheTextArrivesWaitForIt) {
  const QByteArray note = "# Slow note\n\nBody.\n";
  const QString file = write(QStringLiteral("slow.md"), note);
  HeldReads held;
  controller->setFileReader(held.reader());
  AppDocument* document = nullptr;
  controller->open(file, true, [&](AppDocument* opened, bool, const auto&) { document = opened; });
  ASSERT_EQ(controller->appDocuments().size(), 1);
  platform::SceneWindow* window = controller->appDocuments().first()->windows().first();
  platform::WindowFrame* frame = window->frame();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
  auto* screen = dynamic_cast<EditorScreen*>(window->contentWidget());
  ASSERT_TRUE(screen && screen->pane());
  MarkdownEditorPane* pane = screen->pane();
  ASSERT_TRUE(
      testing::xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(frame->winId())}));
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
  // The window's own layout settled (a loaded machine may still hold its
  // requests): from here only the text's arrival could move the page.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  const QPoint pageAtFirstFrame = pane->page()->mapTo(frame, QPoint(0, 0));
  const std::string firstFrame = ancestry(pane->page());
  testshot::save(*frame, QStringLiteral("opened-document-before-text.png"));

  ASSERT_TRUE(testing::xdotool(
      {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("--"), "Ab c"}));
  testwait::run(200);
  EXPECT_EQ(document, nullptr);
  EXPECT_TRUE(controller->appDocuments().first()->file().text().isEmpty());
  EXPECT_EQ(pane->coordinator(), nullptr);

  held.release();
  ASSERT_TRUE(testwait::until([&] { return document != nullptr; }, 20000));
  const QString expected = QStringLiteral("Ab c") + QString::fromUtf8(note);
  EXPECT_TRUE(testwait::until([&] { return document->file().text() == expected; }, 10000))
      << document->file().text().left(40).toStdString();
  ASSERT_TRUE(pane->coordinator() && pane->coordinator()->textView());
  EXPECT_EQ(frame->focusWidget(), static_cast<QWidget*>(pane->coordinator()->textView()));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  EXPECT_EQ(pane->page()->mapTo(frame, QPoint(0, 0)), pageAtFirstFrame)
      << "first frame: " << firstFrame << "\nnow: " << ancestry(pane->page());
  testshot::save(*frame, QStringLiteral("opened-document-after-text.png"));
  window->close();
  testwait::run(100);
}

TEST_F(OpenedDocumentFocusTest, ALongNotesWordsShowPlainWhileItsParseRuns) {
  QByteArray note = "# A long note\n\n";
  while (note.size() < 3'000'000) note += "A paragraph of a long note with *some* words in it.\n\n";
  const QString file = write(QStringLiteral("long.md"), note);
  HeldPreParse held;
  AppDocument* document = nullptr;
  controller->open(file, true, [&](AppDocument* opened, bool, const auto&) { document = opened; });
  platform::SceneWindow* window = controller->appDocuments().first()->windows().first();
  platform::WindowFrame* frame = window->frame();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
  MarkdownEditorPane* pane = dynamic_cast<EditorScreen*>(window->contentWidget())->pane();
  ASSERT_TRUE(testwait::until([&] { return document != nullptr; }, 20000));

  // The words are on screen and the main thread keeps turning: it never waits for the parse.
  ASSERT_TRUE(testwait::until([&] {
    const auto* preview = static_cast<const PlainTextPreview*>(pane->plainPreview());
    return preview && preview->isVisible() && preview->paintedLines() > 3;
  }));
  EXPECT_TRUE(keepsTurning());
  EXPECT_TRUE(ParsePrefetch::isParsing(document->file().text()));
  EXPECT_EQ(pane->coordinator(), nullptr);
  testshot::save(*frame, QStringLiteral("long-note-plain-while-parsing.png"));

  held.release();
  ASSERT_TRUE(testwait::until([&] { return pane->coordinator() && pane->coordinator()->textView(); }, 20000));
  EXPECT_EQ(pane->plainPreview(), nullptr);
  EXPECT_EQ(pane->coordinator()->textView()->string().size(), note.size());
  testshot::save(*frame, QStringLiteral("long-note-styled.png"));
  window->close();
  testwait::run(100);
}

TEST_F(OpenedDocumentFocusTest, ALongNoteReadAnewKeepsItsTextAndTheKeysUntilTheNewParseLands) {
  QByteArray body;
  while (body.size() < 3'000'000) body += "A paragraph of a long note with *some* words in it.\n\n";
  const QString file = write(QStringLiteral("long.md"), "# Before\n\n" + body);
  AppDocument* document = nullptr;
  controller->open(file, true, [&](AppDocument* opened, bool, const auto&) { document = opened; });
  platform::SceneWindow* window = controller->appDocuments().first()->windows().first();
  platform::WindowFrame* frame = window->frame();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
  MarkdownEditorPane* pane = dynamic_cast<EditorScreen*>(window->contentWidget())->pane();
  ASSERT_TRUE(testwait::until([&] { return pane->coordinator() && pane->coordinator()->textView(); }, 20000));
  NativeTextView* view = pane->coordinator()->textView();
  ASSERT_TRUE(
      testing::xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(frame->winId())}));
  ASSERT_TRUE(testwait::until([&] { return QApplication::focusWidget() == view; }));

  // Another program writes a new version; its parse is held once done.
  HeldPreParse held;
  write(QStringLiteral("long.md"), "# After\n\n" + body);
  ASSERT_TRUE(testwait::until([&] { return document->file().text().startsWith(u"# After"); }, 20000));
  ASSERT_TRUE(testing::xdotool(
      {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("--"), "Z"}));
  EXPECT_TRUE(keepsTurning());
  EXPECT_TRUE(ParsePrefetch::isParsing(document->file().text()));
  EXPECT_TRUE(view->string().startsWith(u"# Before"));

  held.release();
  EXPECT_TRUE(testwait::until([&] { return view->string().startsWith(u"Z# After"); }, 20000))
      << view->string().left(20).toStdString();
  EXPECT_TRUE(testwait::until([&] { return read(file).startsWith("Z# After"); }, 20000));
  window->close();
  testwait::run(100);
}

}  // namespace
}  // namespace nv
