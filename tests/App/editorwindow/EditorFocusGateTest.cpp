// SPDX-License-Identifier: GPL-3.0-or-later
// The gate over a document layer that a preview covers: while the preview
// shows, a text under it never keeps the keyboard; a field beside it, a
// button or no focus at all are left alone; coming back to the document
// leaves the keyboard with no one rather than the editor.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QTest>

#include "App/editorwindow/EditorFocusGate.h"

namespace nv {
namespace {

// A sidebar with a field and a button beside a detail column that stacks the
// editor layer and a preview, the gate laid over the column.
class EditorFocusGateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    top.resize(600, 400);
    auto* row = new QHBoxLayout(&top);
    auto* sidebar = new QWidget;
    sidebar->setFixedWidth(150);
    auto* column = new QVBoxLayout(sidebar);
    field = new QLineEdit;
    button = new QPushButton(QStringLiteral("Button"));
    button->setFocusPolicy(Qt::StrongFocus);
    column->addWidget(field);
    column->addWidget(button);
    row->addWidget(sidebar);
    detail = new QWidget;
    auto* stack = new QStackedLayout(detail);
    stack->setStackingMode(QStackedLayout::StackAll);
    editor = new QPlainTextEdit(QStringLiteral("text"));
    preview = new QLabel(QStringLiteral("preview"));
    preview->setAutoFillBackground(true);  // opaque over the editor
    stack->addWidget(preview);
    stack->addWidget(editor);
    preview->hide();
    row->addWidget(detail);
    gate = new EditorFocusGate;
    gate->placeOver(*detail);
    top.show();
    top.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&top));
    editor->setFocus();
    ASSERT_TRUE(editor->hasFocus());
  }

  // The preview covers the document (or goes away) and the gate follows.
  void showPreview(bool shown) {
    preview->setVisible(shown);
    if (shown) preview->raise();
    gate->raise();
    gate->setActive(!shown);
  }

  // Typed into the window: the keys go wherever its focus is.
  void type(const QString& text) {
    for (const QChar c : text) QTest::keyClick(top.windowHandle(), c.toLatin1());
  }

  QWidget top;
  QLineEdit* field = nullptr;
  QPushButton* button = nullptr;
  QWidget* detail = nullptr;
  QPlainTextEdit* editor = nullptr;
  QLabel* preview = nullptr;
  EditorFocusGate* gate = nullptr;
};

TEST_F(EditorFocusGateTest, WhileTheDocumentShowsTheGateNeverTakesFocus) {
  EXPECT_TRUE(gate->active());
  EXPECT_EQ(gate->focusPolicy(), Qt::NoFocus);
  gate->setFocus();
  EXPECT_TRUE(editor->hasFocus());
  gate->enforce();
  EXPECT_TRUE(editor->hasFocus());
  type(QStringLiteral("x"));
  EXPECT_EQ(editor->toPlainText(), QStringLiteral("xtext"));
}

TEST_F(EditorFocusGateTest, APreviewTakesTheHiddenEditorsFocusAndKeepsIt) {
  showPreview(true);
  EXPECT_TRUE(gate->hasFocus());
  EXPECT_EQ(gate->focusPolicy(), Qt::StrongFocus);
  type(QStringLiteral("abc"));
  EXPECT_EQ(editor->toPlainText(), QStringLiteral("text"));

  // Focus given back to the hidden editor is undone at the focus change.
  editor->setFocus();
  EXPECT_TRUE(gate->hasFocus());
  type(QStringLiteral("d"));
  EXPECT_EQ(editor->toPlainText(), QStringLiteral("text"));
}

TEST_F(EditorFocusGateTest, DuringAPreviewOtherFocusIsLeftAlone) {
  showPreview(true);
  // A sidebar field being edited keeps the keyboard.
  field->setFocus();
  EXPECT_TRUE(field->hasFocus());
  type(QStringLiteral("q"));
  EXPECT_EQ(field->text(), QStringLiteral("q"));
  gate->enforce();
  EXPECT_TRUE(field->hasFocus());

  // Neither a button nor a window without a focus widget is a text.
  button->setFocus();
  gate->enforce();
  EXPECT_TRUE(button->hasFocus());
  button->clearFocus();
  gate->enforce();
  EXPECT_EQ(top.focusWidget(), nullptr);
}

TEST_F(EditorFocusGateTest, ReturningToTheDocumentLeavesNoOneFocused) {
  showPreview(true);
  ASSERT_TRUE(gate->hasFocus());
  showPreview(false);
  EXPECT_FALSE(gate->hasFocus());
  EXPECT_FALSE(editor->hasFocus());
  EXPECT_EQ(QApplication::focusWidget(), nullptr);

  // Returning while another widget holds the keyboard changes nothing.
  showPreview(true);
  field->setFocus();
  showPreview(false);
  EXPECT_TRUE(field->hasFocus());
}

TEST_F(EditorFocusGateTest, AGateOutsideAWindowWaitsUntilItJoinsOne) {
  EditorFocusGate loose;
  EXPECT_TRUE(loose.active());
  loose.setActive(false);
  EXPECT_FALSE(loose.isObserving());
  EXPECT_TRUE(editor->hasFocus());

  delete gate;
  gate = nullptr;
  preview->show();
  preview->raise();
  loose.placeOver(*detail);
  EXPECT_TRUE(loose.isObserving());
  EXPECT_TRUE(loose.hasFocus());
  loose.setParent(nullptr);
}

}  // namespace
}  // namespace nv
