// SPDX-License-Identifier: GPL-3.0-or-later
// A document window on a real X server: Ctrl+N in a frame opens the
// "Untitled" window, typing reaches its editor and marks it edited, and
// Ctrl+S saves it through the save panel under the file's name.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTest>
#include <iostream>

#include "App/documents/DocumentFile.h"
#include "App/editorwindow/EditorScreen.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/window/WindowFrame.h"
#include "tests/App/shell/DocumentWindowsFixture.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/Xdotool.h"

namespace nv {
namespace {

// Drives a new document from its shortcut through typing to a saved file, with keys that travel
// through the X server. key() and type() both call focus() first, and fall back to QTest events
// when xdotool cannot deliver. Results arrive later through the event loop, so the test polls for
// each one before the next step relies on it.
class DocumentWindowXcbTest : public testing::DocumentWindowsTest {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    DocumentWindowsTest::SetUp();
  }
  // TearDown runs even after SetUp has skipped, so the same platform check keeps the base from
  // tearing down what it never set up.
  void TearDown() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    DocumentWindowsTest::TearDown();
  }

  // A key through the X server into `frame`, else through QTest.
  static void key(QWidget& frame, const QString& name, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    // The `||` stops at a failed focus, so xdotool never sends the key to some other window that
    // holds the focus.
    if (!focus(frame) || !testing::xdotool({QStringLiteral("key"), name})) {
      std::cerr << "xdotool cannot reach the window; sending the key through QTest\n";
      QTest::keyClick(frame.windowHandle(), key, modifiers);
    }
    testwait::run(50);
  }
  static void type(QWidget& frame, const QString& text) {
    // The "--" ends xdotool's options, so a text that starts with a dash is still typed.
    if (!focus(frame) || !testing::xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("25"),
                                            QStringLiteral("--"), text})) {
      // toLatin1() turns a character outside Latin-1 into 0, so this path suits Latin-1 text only.
      for (const QChar c : text) QTest::keyClick(frame.windowHandle(), c.toLatin1());
    }
    testwait::run(50);
  }
  static bool focus(QWidget& frame) {
    // Two waits are needed: --sync waits for the X server to move the focus, the second for Qt to
    // handle that change and mark the window active.
    return testing::xdotool(
               {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(frame.winId())}) &&
           QTest::qWaitForWindowActive(&frame);
  }
};

TEST_F(DocumentWindowXcbTest, NewTypeAndSaveWithRealKeys) {
  platform::SceneWindow* start = make(QStringLiteral("Start"));
  makeTable();
  ASSERT_TRUE(activate(*start));
  ASSERT_TRUE(testwait::until([&] { return !table->needsEvaluation(); }));

  key(*start->frame(), QStringLiteral("ctrl+n"), Qt::Key_N, Qt::ControlModifier);
  ASSERT_TRUE(testwait::until([&] { return controller->appDocuments().size() == 1; }));
  AppDocument* document = controller->appDocuments().first();
  platform::SceneWindow* window = document->windows().first();
  platform::WindowFrame* frame = window->frame();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
  EXPECT_EQ(frame->size(), QSize(960, 720));
  EXPECT_EQ(window->title(), QStringLiteral("Untitled"));
  auto* screen = dynamic_cast<EditorScreen*>(window->contentWidget());
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(testwait::until([&] { return screen->pane() && screen->pane()->coordinator(); }));
  NativeTextView* view = screen->pane()->coordinator()->textView();
  // A widget has the keyboard focus only while its window is active, so hasFocus() below could not
  // turn true before this.
  ASSERT_TRUE(testwait::until([&] { return window->isKeyWindow(); }));
  view->setFocus();
  ASSERT_TRUE(testwait::until([&] { return view->hasFocus(); }));

  type(*frame, QStringLiteral("Hello"));
  ASSERT_TRUE(testwait::until([&] { return document->file().text() == QStringLiteral("Hello"); }));
  EXPECT_TRUE(window->isDocumentEdited());
  EXPECT_TRUE(frame->isWindowModified());
  testshot::save(*frame, QStringLiteral("document-window-untitled-typed.png"));

  const QString target = path(QStringLiteral("hello.md"));
  // Set before Ctrl+S, because the save panel asks for its answer while the command runs.
  prompts.panelAnswer = target;
  ASSERT_TRUE(testwait::until([&] { return !table->needsEvaluation(); }));
  key(*frame, QStringLiteral("ctrl+s"), Qt::Key_S, Qt::ControlModifier);
  // Waits for both halves of a save: the bytes on disk and the document's own state.
  ASSERT_TRUE(testwait::until([&] { return read(target) == "Hello" && !document->hasUnsavedChanges(); }));
  ASSERT_TRUE(testwait::until([&] { return frame->windowTitle() == QStringLiteral("hello.md"); }));
  testwait::run(100);
  testshot::save(*frame, QStringLiteral("document-window-saved.png"));
}

}  // namespace
}  // namespace nv
