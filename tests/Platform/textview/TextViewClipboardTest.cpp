// SPDX-License-Identifier: GPL-3.0-or-later
// Clipboard, context menu, drops and the accessible text interface.
#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>

#include "Platform/runtime/UndoManager.h"
#include "tests/support/TextViewFixture.h"

namespace nv::platform {
namespace {

using testing::TextViewTest;

// Drives a text view's clipboard commands, context menu, drag handling and accessible text
// interface, and checks text, selection and undo afterwards. Content reaches the view through the
// application's clipboard, which setClipboard fills, or through a DragInfo built by hand. A null
// string given to setClipboard leaves that format out, so HTML can be offered without plain text.
// The clipboard outlives a single test, so tests that read it fill or clear it first. The last
// test puts the text inside a larger document view and sends Qt drag events to see which of the
// two answers.
void setClipboard(const QString& text, const QString& html = {}) {
  auto* data = new QMimeData;
  if (!text.isNull()) data->setText(text);
  if (!html.isNull()) data->setHtml(html);
  // The clipboard takes ownership of the data, so it is neither deleted nor reused here.
  QGuiApplication::clipboard()->setMimeData(data);
}

TEST_F(TextViewTest, CopyCutAndPasteThroughTheClipboard) {
  setText("one two three");
  view->setSelectedRange(Range(4, 3));
  key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "two");
  key(Qt::Key_X, Qt::ControlModifier);
  // The spaces on both sides of the word stay, which leaves two in a row.
  EXPECT_EQ(view->string(), "one  three");
  EXPECT_EQ(view->undoManager()->undoActionName(), "Cut");
  view->setSelectedRange(Range(0, 0));
  key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(view->string(), "twoone  three");
  // The caret goes behind the three pasted characters, and they are not left selected.
  EXPECT_EQ(selection(), Range(3, 0));
  EXPECT_EQ(view->undoManager()->undoActionName(), "Paste");
  view->undoManager()->undo();
  EXPECT_EQ(view->string(), "one  three");
  view->undoManager()->undo();
  EXPECT_EQ(view->string(), "one two three");
}

TEST_F(TextViewTest, PasteReadsHtmlWhenThereIsNoPlainTextAndPlainPasteDoesNot) {
  setText("");
  setClipboard(QString(), QStringLiteral("<p><b>bold</b> words</p>"));
  view->pasteAsPlainText();
  EXPECT_EQ(view->string(), "");
  EXPECT_FALSE(view->validateAction(StandardAction::pasteAsPlainText));
  EXPECT_TRUE(view->validateAction(StandardAction::paste));
  view->paste();
  // The markup is gone and the closing paragraph tag adds no line break.
  EXPECT_EQ(view->string(), "bold words");
  // Pasted text takes the typing attributes.
  EXPECT_EQ(view->textStorage().attributeValue<QFont>(AttrKey::font, 0), testing::testFont());
}

// The view is not told of the clipboard changes by the test, so an answer kept from the previous
// step would fail in the next one.
TEST_F(TextViewTest, PasteIsOfferedAsTheClipboardChangesAlthoughItsAnswerIsKept) {
  setText("");
  QGuiApplication::clipboard()->clear();
  EXPECT_FALSE(view->validateAction(StandardAction::paste));
  setClipboard(QStringLiteral("words"));
  EXPECT_TRUE(view->validateAction(StandardAction::paste));
  EXPECT_TRUE(view->validateAction(StandardAction::pasteAsPlainText));
  setClipboard(QString(), QStringLiteral("<p>only html</p>"));
  EXPECT_TRUE(view->validateAction(StandardAction::paste));
  EXPECT_FALSE(view->validateAction(StandardAction::pasteAsPlainText));
  QGuiApplication::clipboard()->clear();
  EXPECT_FALSE(view->validateAction(StandardAction::paste));
  // Plain words are on the clipboard again below, so the refusal can come only from the view being
  // read-only.
  view->setEditable(false);
  setClipboard(QStringLiteral("words"));
  EXPECT_FALSE(view->validateAction(StandardAction::paste));
}

TEST_F(TextViewTest, DefaultMenuOffersTheEditingActionsAndTheDelegateMayReplaceIt) {
  setText("word");
  view->setSelectedRange(Range(0, 2));
  struct MenuDelegate : TextViewDelegate {
    // Starts at -1, which is no text offset, so a delegate that is not asked shows up in the
    // comparison with 3.
    qsizetype index = -1;
    bool drop = false;
    QMenu* menuForEvent(TextView*, QMenu* menu, const MouseEventInfo&, qsizetype at) override {
      index = at;
      return drop ? nullptr : menu;
    }
  } delegate;
  view->setDelegate(&delegate);
  MouseEventInfo event;
  // Offset 3 lies outside the two selected characters, yet cut and copy are expected to be
  // enabled.
  event.location = pointAt(3);
  QMenu* menu = view->menuForEvent(event);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(delegate.index, 3);
  // Actions are looked up by object name; findChild gives null for an unknown one, so these names
  // must match those set in the menu.
  auto enabled = [&](const char* name) { return menu->findChild<QAction*>(QString::fromLatin1(name))->isEnabled(); };
  EXPECT_TRUE(enabled("cut"));
  EXPECT_TRUE(enabled("copy"));
  EXPECT_FALSE(enabled("undo"));
  EXPECT_TRUE(enabled("selectAll"));
  menu->findChild<QAction*>("toggleContinuousSpellChecking")->trigger();
  EXPECT_TRUE(view->isContinuousSpellCheckingEnabled());
  // The test disposes of the menu it was handed, and the lambda above, which refers to it, must
  // not be called after this.
  delete menu;
  delegate.drop = true;
  EXPECT_EQ(view->menuForEvent(event), nullptr);
  // The delegate is a local while the view belongs to the fixture, so the view lets go of it
  // before it is destroyed.
  view->setDelegate(nullptr);
}

TEST_F(TextViewTest, DropsCopyFromOutsideAndMoveWithinAsOneStep) {
  setText("alpha beta");
  DragInfo drag;
  QMimeData data;
  data.setText(QStringLiteral("X"));
  // The drag holds a pointer, so changing the text of data later changes what this same drag
  // carries.
  drag.mimeData = &data;
  drag.location = pointAt(6);
  // Both actions are offered throughout; the view chooses copy for this drag and move once
  // fromSelf is set.
  drag.possibleActions = Qt::CopyAction | Qt::MoveAction;
  EXPECT_EQ(view->draggingEntered(drag), DragOperation::copy);
  EXPECT_EQ(view->dropInsertionLocation(), 6);
  ASSERT_TRUE(view->prepareForDragOperation(drag));
  ASSERT_TRUE(view->performDragOperation(drag));
  EXPECT_EQ(view->string(), "alpha Xbeta");
  EXPECT_EQ(selection(), Range(6, 1));
  EXPECT_EQ(view->dropInsertionLocation(), NotFound);

  // Moving "alpha" after "beta" inside the view: one undo step.
  setText("alpha beta");
  view->setSelectedRange(Range(0, 5));
  data.setText(QStringLiteral("alpha"));
  drag.fromSelf = true;
  drag.location = pointAt(10);
  EXPECT_EQ(view->draggingUpdated(drag), DragOperation::move);
  ASSERT_TRUE(view->performDragOperation(drag));
  // Dropped at 10, but taking out the five characters in front moves the target to 5, where the
  // word lands and is selected.
  EXPECT_EQ(view->string(), " betaalpha");
  EXPECT_EQ(selection(), Range(5, 5));
  testwait::turn();
  // One undo must bring back both the removal and the insertion; nothing may be left to undo after
  // it, not even the earlier drop.
  view->undoManager()->undo();
  EXPECT_EQ(view->string(), "alpha beta");
  EXPECT_FALSE(view->undoManager()->canUndo());

  // Read-only views take no drops.
  view->setEditable(false);
  EXPECT_EQ(view->draggingEntered(drag), DragOperation::none);
}

TEST_F(TextViewTest, AccessibleTextInterfaceReadsAndEditsTheText) {
  setText("hello world");
  view->setSelectedRange(Range(6, 5));
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(view.get());
  ASSERT_NE(accessible, nullptr);
  QAccessibleTextInterface* text = accessible->textInterface();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->characterCount(), 11);
  EXPECT_EQ(text->text(0, 5), "hello");
  EXPECT_EQ(text->selectionCount(), 1);
  int start = 0, end = 0;
  text->selection(0, &start, &end);
  // The interface reports an exclusive end where Range holds a length: location 6 and length 5
  // become 6 and 11.
  EXPECT_EQ(std::make_pair(start, end), std::make_pair(6, 11));
  text->setCursorPosition(2);
  EXPECT_EQ(selection(), Range(2, 0));
  // The interface expects screen coordinates, so the point goes from the view to the widget and
  // from there to the screen.
  EXPECT_EQ(text->offsetAtPoint(view->mapToGlobal(view->widgetFromView(pointAt(4, 2)).toPoint())), 4);
  QAccessibleEditableTextInterface* editable = accessible->editableTextInterface();
  ASSERT_NE(editable, nullptr);
  editable->replaceText(0, 5, QStringLiteral("howdy"));
  EXPECT_EQ(view->string(), "howdy world");
  view->setEditable(false);
  // A read-only view withholds the editing interface altogether instead of offering one that
  // refuses.
  EXPECT_EQ(accessible->editableTextInterface(), nullptr);
  EXPECT_TRUE(accessible->state().readOnly);
}

}  // namespace
}  // namespace nv::platform

#include <QDropEvent>

#include "Platform/textview/TextViewFrame.h"
#include "Platform/view/DocumentView.h"
#include "Platform/view/ScrollView.h"

namespace nv::platform {
namespace {

// A container that opens dropped files anywhere outside the text.
class DropContainer : public DocumentView {
 public:
  using DocumentView::DocumentView;
  std::vector<QString> log;
  DragOperation draggingEntered(const DragInfo& drag) override {
    log.push_back(QStringLiteral("entered %1").arg(drag.location.y()));
    return DragOperation::copy;
  }
  // Moves leave no entry, so the log shows just borders crossed and drops.
  DragOperation draggingUpdated(const DragInfo&) override { return DragOperation::copy; }
  void draggingExited() override { log.push_back(QStringLiteral("exited")); }
  bool performDragOperation(const DragInfo& drag) override {
    log.push_back(QStringLiteral("drop %1").arg(drag.mimeData->text()));
    return true;
  }
};

TEST(TextViewDrops, DragsOverTheDocumentOutsideTheTextGoToTheDocumentView) {
  ScrollView scroll;
  auto* view = new TextView;
  view->setString("text");
  scroll.setViewportWidget(view);
  auto* document = new DropContainer(QRectF(0, 0, 300, 400));
  document->addSubview(view->frameView());
  // With the text starting at y 50, the events at 10 and 20 fall on the header and the one at 80
  // on the text.
  view->frameView()->setFrame(QRectF(0, 50, 300, 350));  // a header of 50 above the text
  scroll.setDocumentView(document);
  testing::showFocused(scroll, *view, QSize(300, 200));
  QMimeData data;
  data.setText(QStringLiteral("dropped"));
  auto send = [&](QEvent::Type type, QPointF at) {
    if (type == QEvent::Drop) {
      QDropEvent event(at, Qt::CopyAction, &data, Qt::LeftButton, {});
      // The text view receives the events even for points on the header, so it has to pass those
      // on to the document view.
      QApplication::sendEvent(view, &event);
      return event.isAccepted();
    }
    QDragMoveEvent event(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {}, type);
    QApplication::sendEvent(view, &event);
    return event.isAccepted();
  };
  EXPECT_TRUE(send(QEvent::DragEnter, QPointF(20, 10)));
  EXPECT_TRUE(send(QEvent::DragMove, QPointF(20, 80)));  // onto the text: the document hears it left
  EXPECT_NE(view->dropInsertionLocation(), NotFound);
  EXPECT_TRUE(send(QEvent::DragMove, QPointF(20, 20)));
  // Back on the header, the text must drop its insertion mark, or it would still show a target for
  // a drop that goes elsewhere.
  EXPECT_EQ(view->dropInsertionLocation(), NotFound);
  EXPECT_TRUE(send(QEvent::Drop, QPointF(20, 20)));
  // Coming back from the text counts as a new entry, which is why "entered" appears twice.
  EXPECT_EQ(document->log, (std::vector<QString>{"entered 10", "exited", "entered 20", "drop dropped"}));
  EXPECT_EQ(view->string(), "text");
}

}  // namespace
}  // namespace nv::platform
