// SPDX-License-Identifier: GPL-3.0-or-later
// Quitting on an X server. Ctrl+Q (bound here as the application's menu binds
// "Quit Norvel") with a workspace window whose document cannot be saved
// cancels the quit and brings that window forward with its problem alert.
// Closing the last window, an edited untitled document, with Ctrl+W asks
// first: Cancel keeps it and the application; "Don't Save" closes it and
// the application quits.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <iostream>

#include "App/documents/DocumentFile.h"
#include "App/editorwindow/EditorScreen.h"
#include "App/editorwindow/MarkdownEditorPane.h"
#include "App/shell/NorvelDelegate.h"
#include "App/shell/QuitController.h"
#include "App/shell/WindowRestoration.h"
#include "App/shell/WorkspaceDocumentPane.h"
#include "Editor/workspace/WorkspaceDocument.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/files/RecoveryCopy.h"
#include "Platform/window/WindowFrame.h"
#include "tests/App/shell/DocumentWindowsFixture.h"
#include "tests/App/shell/WorkspaceContentFixture.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/Xdotool.h"

namespace nv {
namespace {

bool onX() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// A key through the X server into `frame`, else through QTest.
void quitTestKey(QWidget& frame, const QString& name, Qt::Key key, Qt::KeyboardModifiers modifiers) {
  const bool focused =
      testing::xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(frame.winId())}) &&
      QTest::qWaitForWindowActive(&frame);
  if (!focused || !testing::xdotool({QStringLiteral("key"), name})) {
    std::cerr << "xdotool cannot reach the window; sending the key through QTest\n";
    QTest::keyClick(frame.windowHandle(), key, modifiers);
  }
  testwait::run(50);
}

// A click through the X server at the middle of `widget`, else through QTest.
void quitTestClick(QWidget& widget) {
  const QPoint global = widget.mapToGlobal(widget.rect().center());
  if (!testing::xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()),
                         QString::number(global.y()), QStringLiteral("click"), QStringLiteral("1")})) {
    std::cerr << "xdotool could not click; sending the click through QTest\n";
    QTest::mouseClick(&widget, Qt::LeftButton, {}, widget.rect().center());
  }
  testwait::run(50);
}

QMessageBox* visibleMessageBox() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) return box;
  }
  return nullptr;
}

// The button titled `title`; the test fails without one.
QAbstractButton* button(const QMessageBox& box, const QString& title) {
  for (QAbstractButton* button : box.buttons()) {
    if (button->text() == title) return button;
  }
  ADD_FAILURE() << "no button " << title.toStdString();
  return box.buttons().value(0);
}

QStringList buttonTitles(const QMessageBox& box) {
  QStringList titles;
  for (const QAbstractButton* button : box.buttons()) titles.append(button->text());
  return titles;
}

// The whole screen, so that alerts in windows of their own show too.
void saveScreen(const QString& name) {
  testwait::run(100);
  const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
  ASSERT_TRUE(QDir().mkpath(QStringLiteral(NORVEL_SCREENSHOT_DIR)));
  EXPECT_TRUE(shot.save(QStringLiteral(NORVEL_SCREENSHOT_DIR "/") + name));
}

// Ctrl+Q in `frame` asks to quit, as the application's menu does.
void bindQuit(QWidget& frame) {
  auto* quit = new QAction(&frame);
  quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  quit->setShortcutContext(Qt::WindowShortcut);
  QObject::connect(quit, &QAction::triggered, [] { QuitController::shared().requestQuit(); });
  frame.addAction(quit);
}

// The per-process start-up state as after a launch, restorations of the
// test's own, and an exit that counts.
class QuitScope {
 public:
  explicit QuitScope(platform::UserDefaults& defaults)
      : windows_(folder_.filePath(QStringLiteral("windows.json"))), delegate_(&defaults) {
    NorvelDelegate::startupRan() = true;
    delegate_.setRestoration(&restoration_);
    QuitController::shared().setExitAction([this] { ++exits; });
    QuitController::shared().setWindowRestoration(&windows_);
    QuitController::shared().startListening();
  }
  ~QuitScope() {
    QuitController& quit = QuitController::shared();
    quit.stopListening();
    quit.setExitAction({});
    quit.setWindowRestoration(nullptr);
    quit.reset();
    NorvelDelegate::startupRan() = false;
  }
  int exits = 0;

 private:
  QTemporaryDir folder_;
  WindowRestoration windows_;
  NativeTabRestoration restoration_;
  NorvelDelegate delegate_;
};

class WorkspaceQuitWindowTest : public testing::WorkspaceContentTest {
 protected:
  void SetUp() override {
    if (!onX()) GTEST_SKIP() << "needs an X server (xcb)";
    WorkspaceContentTest::SetUp();
  }
  void TearDown() override {
    if (!onX()) return;
    WorkspaceContentTest::TearDown();
  }
};

// Ctrl+Q with a window whose note the disk refuses: the quit goes on, the
// other window's note is saved and the refused text is kept in a recovery
// copy, never lost.
TEST_F(WorkspaceQuitWindowTest, CtrlQWithAnUnsavableWorkspaceKeepsItsTextAndQuits) {
  QuitScope scope(*standard);
  Shown& first = show({700, 460});
  Shown& second = show({700, 460});
  ASSERT_TRUE(first.session->open(a, false));
  ASSERT_TRUE(second.session->open(c, false));
  settle();
  first.session->document()->setText(QStringLiteral("# A\n\nEdited in the first window.\n"));
  second.session->document()->setText(QStringLiteral("# C\n\nEdited in the second window.\n"));
  // A file where sub/ was: the second window can save neither c.md nor a copy beside it.
  makeUnsavable(c);
  const QStringList copiesBefore = platform::recoveryCopies();

  ASSERT_TRUE(activate(*first.window));
  first.window->frame()->move(40, 40);
  second.window->frame()->move(420, 220);
  bindQuit(*first.window->frame());
  settle();
  quitTestKey(*first.window->frame(), QStringLiteral("ctrl+q"), Qt::Key_Q, Qt::ControlModifier);

  ASSERT_TRUE(testwait::until([&] { return scope.exits == 1; }));
  QFile saved(a);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), QByteArray("# A\n\nEdited in the first window.\n"));
  QStringList added = platform::recoveryCopies();
  for (const QString& copy : copiesBefore) added.removeOne(copy);
  ASSERT_EQ(added.size(), 1);
  QFile kept(QDir(platform::recoveryFolder()).filePath(added.first()));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), QByteArray("# C\n\nEdited in the second window.\n"));
}

class DocumentQuitWindowTest : public testing::DocumentWindowsTest {
 protected:
  void SetUp() override {
    if (!onX()) GTEST_SKIP() << "needs an X server (xcb)";
    DocumentWindowsTest::SetUp();
  }
  void TearDown() override {
    if (!onX()) return;
    DocumentWindowsTest::TearDown();
  }
};

TEST_F(DocumentQuitWindowTest, ClosingTheLastWindowWithAnEditedUntitledDocumentAsksFirst) {
  QuitScope scope(*defaults);
  // The application's own prompts, so that the question shows on screen.
  controller->setPromptsFactory({});
  makeTable();
  AppDocument* document = controller->newDocument();
  platform::SceneWindow* window = document->windows().first();
  platform::WindowFrame* frame = window->frame();
  ASSERT_TRUE(activate(*window));
  ASSERT_TRUE(testwait::until([&] { return !table->needsEvaluation(); }));
  auto* screen = dynamic_cast<EditorScreen*>(window->contentWidget());
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(testwait::until([&] { return screen->pane() && screen->pane()->coordinator(); }));
  NativeTextView* view = screen->pane()->coordinator()->textView();
  view->setFocus();
  ASSERT_TRUE(testwait::until([&] { return view->hasFocus(); }));
  if (!testing::xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("25"), QStringLiteral("--"),
                         QStringLiteral("Unsaved words")})) {
    QTest::keyClicks(view, QStringLiteral("Unsaved words"));
  }
  ASSERT_TRUE(testwait::until([&] { return document->file().text() == QStringLiteral("Unsaved words"); }));

  quitTestKey(*frame, QStringLiteral("ctrl+w"), Qt::Key_W, Qt::ControlModifier);
  QPointer<QMessageBox> ask;
  ASSERT_TRUE(testwait::until([&] { return (ask = visibleMessageBox()) != nullptr; }));
  EXPECT_EQ(buttonTitles(*ask),
            (QStringList{QStringLiteral("Save\u2026"), QStringLiteral("Don\u2019t Save"), QStringLiteral("Cancel")}));
  saveScreen(QStringLiteral("quit-last-window-asks.png"));
  quitTestClick(*button(*ask, QStringLiteral("Cancel")));
  ASSERT_TRUE(testwait::until([&] { return !ask || !ask->isVisible(); }));
  testwait::run(100);
  EXPECT_FALSE(window->isClosing());
  EXPECT_EQ(scope.exits, 0);
  EXPECT_EQ(QuitController::shared().state(), QuitController::State::idle);

  quitTestKey(*frame, QStringLiteral("ctrl+w"), Qt::Key_W, Qt::ControlModifier);
  ASSERT_TRUE(testwait::until([&] { return (ask = visibleMessageBox()) != nullptr; }));
  quitTestClick(*button(*ask, QStringLiteral("Don\u2019t Save")));
  EXPECT_TRUE(testwait::until([&] { return scope.exits == 1; }));
  EXPECT_TRUE(controller->appDocuments().isEmpty());
}

}  // namespace
}  // namespace nv
