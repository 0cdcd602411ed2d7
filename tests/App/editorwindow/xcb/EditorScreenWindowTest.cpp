// SPDX-License-Identifier: GPL-3.0-or-later
// A document window on a real X server: a click reaches the editor through
// the invisible widgets behind and over it; Open Quickly comes up on its
// shortcut over the window, typing narrows it and Return opens the chosen
// document; a click beside the panel closes it. The focus gate keeps typing
// away from a document hidden by a preview.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStackedLayout>
#include <QTest>
#include <iostream>

#include "App/editorwindow/EditorFocusGate.h"
#include "App/find/QuickOpenOverlay.h"
#include "App/find/QuickOpenPanel.h"
#include "App/shell/WorkspaceCommands.h"
#include "App/shell/WorkspaceWindows.h"
#include "Editor/workspace/QuickOpenModel.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/window/CommandTable.h"
#include "Platform/window/WindowFrame.h"
#include "tests/App/editorwindow/EditorScreenFixture.h"
#include "tests/support/WindowInput.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/Xdotool.h"

namespace nv {
namespace {

class EditorScreenWindowTest : public nv::testing::EditorScreenTest {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    EditorScreenTest::SetUp();
  }
  void TearDown() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    table.reset();
    EditorScreenTest::TearDown();
    WorkspaceWindows::opener() = {};
  }

  std::unique_ptr<platform::CommandTable> table;
};

TEST_F(EditorScreenWindowTest, OpenQuicklyOverTheWindowOpensTheTypedDocument) {
  const QString note = write(QStringLiteral("notes/note.md"), "# Note\n\nSee [[Sibling]].\n");
  write(QStringLiteral("notes/Sibling.md"));
  write(QStringLiteral("notes/Two.md"));
  const QString far = write(QStringLiteral("elsewhere/Faraway.md"));
  controller.recent = {far};
  text = QStringLiteral("# Note\n\nSee [[Sibling]].\n");

  EditorScreen* screen = screenFor(note);
  platform::SceneWindow* window = windowFor(screen);
  platform::WindowFrame* frame = window->frame();
  frame->resize(760, 480);
  table = std::make_unique<platform::CommandTable>();
  table->add(std::make_unique<WorkspaceCommands>([](const QString&, const std::any&) {}));
  table->evaluate();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
  ASSERT_TRUE(testwait::until([&] { return screen->pane()->coordinator() != nullptr; }));
  NativeTextView* view = screen->pane()->coordinator()->textView();
  ASSERT_TRUE(testwait::until([&] { return !table->needsEvaluation(); }));
  testing::WindowInput input(*frame);

  // A click in the text reaches the editor.
  input.click(*view, QPoint(view->width() / 2, 20));
  ASSERT_TRUE(testwait::until([&] { return view->hasFocus(); }));

  // The shortcut opens the palette over the window, its field focused.
  QuickOpenOverlay& overlay = *screen->quickOpenOverlay();
  input.key(QStringLiteral("ctrl+shift+o"), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_TRUE(testwait::until([&] { return overlay.panel() && overlay.panel()->field()->hasFocus(); }));
  ASSERT_TRUE(testwait::until([&] { return overlay.panel()->rows().size() == 3; }));
  EXPECT_EQ(overlay.panel()->y(), QuickOpenOverlay::panelTop);
  EXPECT_EQ(overlay.panel()->width(), QuickOpenPanel::panelWidth);
  testshot::save(*frame, QStringLiteral("editor-screen-quick-open-all.png"));

  // A click beside the panel closes it; the text stays as it was.
  input.click(overlay, QPoint(20, overlay.height() - 20));
  ASSERT_TRUE(testwait::until([&] { return !overlay.isVisible(); }));
  EXPECT_FALSE(screen->quickOpen()->isVisible());
  EXPECT_EQ(text, QStringLiteral("# Note\n\nSee [[Sibling]].\n"));

  // Typed, narrowed, opened with Return.
  input.key(QStringLiteral("ctrl+shift+o"), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_TRUE(testwait::until([&] { return overlay.panel() && overlay.panel()->field()->hasFocus(); }));
  input.type(QStringLiteral("fara"));
  ASSERT_TRUE(testwait::until([&] { return overlay.panel()->rows().size() == 1; }));
  EXPECT_EQ(overlay.panel()->field()->text(), QStringLiteral("fara"));
  testshot::save(*frame, QStringLiteral("editor-screen-quick-open-typed.png"));
  input.key(QStringLiteral("Return"), Qt::Key_Return);
  ASSERT_TRUE(testwait::until([&] { return !controller.opened.isEmpty(); }));
  EXPECT_EQ(controller.opened, (QList<std::pair<QString, bool>>{{far, true}}));
  EXPECT_FALSE(overlay.isVisible());
  EXPECT_EQ(text, QStringLiteral("# Note\n\nSee [[Sibling]].\n")) << "the palette's typing never reached the text";
}

TEST_F(EditorScreenWindowTest, TheFocusGateKeepsTypingFromAHiddenDocument) {
  platform::SceneWindow* window = make(QStringLiteral("gate"));
  auto* content = new QWidget;
  auto* row = new QHBoxLayout(content);
  auto* field = new QLineEdit;
  field->setFixedWidth(160);
  row->addWidget(field, 0, Qt::AlignTop);
  auto* detail = new QWidget;
  auto* stack = new QStackedLayout(detail);
  stack->setStackingMode(QStackedLayout::StackAll);
  auto* editor = new QPlainTextEdit;
  auto* preview = new QLabel(QStringLiteral("An image preview"));
  preview->setAlignment(Qt::AlignCenter);
  preview->setAutoFillBackground(true);
  stack->addWidget(preview);
  stack->addWidget(editor);
  preview->hide();
  row->addWidget(detail, 1);
  auto* gate = new EditorFocusGate;
  gate->placeOver(*detail);
  window->setContentWidget(content);
  ASSERT_TRUE(activate(*window));
  window->frame()->resize(640, 360);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window->frame()));
  testing::WindowInput input(*window->frame());

  // Clicks go through the gate to the editor.
  input.click(*editor, QPoint(40, 20));
  ASSERT_TRUE(testwait::until([&] { return editor->hasFocus(); }));
  input.type(QStringLiteral("doc"));
  EXPECT_EQ(editor->toPlainText(), QStringLiteral("doc"));

  // A preview over the document: typing reaches nothing.
  preview->show();
  preview->raise();
  gate->raise();
  gate->setActive(false);
  EXPECT_TRUE(gate->hasFocus());
  input.type(QStringLiteral("xyz"));
  EXPECT_EQ(editor->toPlainText(), QStringLiteral("doc"));
  testshot::save(*window->frame(), QStringLiteral("editor-focus-gate-preview.png"));

  // The sidebar field takes a click and the keyboard, and keeps it.
  input.click(*field, QPoint(20, field->height() / 2));
  ASSERT_TRUE(testwait::until([&] { return field->hasFocus(); }));
  input.type(QStringLiteral("find"));
  EXPECT_EQ(field->text(), QStringLiteral("find"));

  // Back to the document while the gate holds focus: no one has it.
  gate->setFocus();
  ASSERT_TRUE(gate->hasFocus());
  preview->hide();
  gate->setActive(true);
  EXPECT_EQ(QApplication::focusWidget(), nullptr);
  input.type(QStringLiteral("q"));
  EXPECT_EQ(editor->toPlainText(), QStringLiteral("doc"));
  EXPECT_EQ(field->text(), QStringLiteral("find"));
}

}  // namespace
}  // namespace nv
