// SPDX-License-Identifier: GPL-3.0-or-later
// The pen at the end of a highlight: where it stands, when it hides, the
// palette's current colour and a recolouring as one undo step.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QLineEdit>
#include <QMenu>

#include "MarkdownEngine/styling/LayoutBridge.h"
#include "MarkdownEngine/view/HighlightColorButton.h"
#include "Platform/runtime/UndoManager.h"
#include "Platform/text/AttributedString.h"
#include "Platform/view/HostedView.h"
#include "tests/support/BuiltInTestSupport.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WrapperHost.h"

namespace nv {
namespace {

using platform::Range;

// Drives the highlight pen through a hosted editor window that has the built-in extensions. A test
// shows a text with makeAndShow, moves the selection, lets the event loop turn, and then reads the
// pen's hosted view or its palette menu. makeAndShow has to come first, since the other helpers
// dereference the host it creates, and the palette helpers also need a palette that has been
// opened. The select helper includes the turn; tests that set the selection on the view themselves
// run the turn separately, or leave it out on purpose.
class HighlightColorButtonTest : public ::testing::Test {
 protected:
  // Returns nothing because ASSERT_TRUE can only be used in a void function.
  void makeAndShow(const QString& text, QSize size = QSize(600, 400)) {
    host = std::make_unique<test::WrapperHost>(text);
    // The extensions go in before make(), so highlight syntax is already configured when the
    // editor is created.
    host->wrapper.configuration.extensions = test::builtInExtensions();
    host->make();
    ASSERT_TRUE(host->show(size));
    // The pen goes away while another widget has the focus, so the view must own it before a test
    // looks for the pen.
    host->view().setFocus();
    host->update();
    testwait::turn();
  }
  HighlightColorButton* button() const { return host->view().highlightColorButton; }
  // A button not made yet, one without a hosted view and a hidden one all count as not shown, so
  // this can be asked at any time after makeAndShow.
  bool penShown() const { return button() && button()->hostedView && !button()->hostedView->isHidden(); }
  void select(Range range) {
    host->view().setSelectedRange(range);
    testwait::turn();
  }
  // The open palette's items (separators left out) and the checked ones' data.
  QStringList paletteValues(QStringList* checked) const {
    // Values are returned in menu order. The checked list is only appended to, so a caller that
    // reuses it must clear it first.
    QStringList values;
    for (QAction* item : button()->paletteMenu->actions()) {
      if (item->isSeparator()) continue;
      values << item->data().toString();
      if (item->isChecked()) *checked << item->data().toString();
    }
    return values;
  }
  // Gives null when no item carries the value, and callers use the result without a check, so they
  // must ask for a value the palette has.
  QAction* paletteItem(const QString& value) const {
    for (QAction* item : button()->paletteMenu->actions())
      if (item->data().toString() == value) return item;
    return nullptr;
  }

  std::unique_ptr<test::WrapperHost> host;
};

TEST_F(HighlightColorButtonTest, PenStandsAtTheEndOfTheClosingMarkerWhileTheSelectionIsInside) {
  const QString text = QStringLiteral("Some ==mark== text\n");
  makeAndShow(text);
  NativeTextView& view = host->view();
  select(Range(9, 0));
  ASSERT_TRUE(penShown());
  HighlightColorButton& pen = *button();
  // Without a focus policy a click on the pen leaves the focus in the text view; taking it would
  // hide the pen.
  EXPECT_EQ(pen.focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(pen.toolTip(), QStringLiteral("Highlight Color"));
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&pen);
  ASSERT_TRUE(accessible);
  EXPECT_EQ(accessible->role(), QAccessible::ButtonMenu);
  EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Highlight Color"));
  ASSERT_TRUE(pen.tint());
  EXPECT_NEAR(pen.tint()->toQColor().alphaF(), 0.7, 0.001);

  // 18 × 20, its right edge one point left of the closing marker's end.
  const qsizetype closing = text.lastIndexOf(u"==");
  // Measures the last "=" of the closing marker, at offset 12 (the marker starts at 11), and moves
  // the rectangle by the container's origin to compare it with the pen's frame.
  const QRectF marker =
      view.layoutBridge.lock()->boundingRect(Range(closing + 1, 1)).translated(view.textContainerOrigin());
  EXPECT_EQ(pen.hostedView->frame(), QRectF(marker.right() - 19, marker.center().y() - 10, 18, 20));

  // The highlight covers offsets 5 to 12. The pen shows when the selection starts in there and
  // ends no later than 13; a bare caret at 13 already counts as outside, while a selection of 5 to
  // 13 still counts as inside.
  struct Case {
    Range selection;
    bool shown;
  };
  const Case cases[] = {
      {Range(5, 0), true},    // at the opening marker
      {Range(7, 4), true},    // the content selected
      {Range(5, 8), true},    // the whole highlight
      {Range(13, 0), false},  // at its end
      {Range(9, 6), false},   // reaching past it
      {Range(2, 5), false},   // starting before it
      {Range(0, 0), false},
  };
  for (const Case& c : cases) {
    select(c.selection);
    EXPECT_EQ(penShown(), c.shown) << c.selection.location << "+" << c.selection.length;
  }
  // The pen is made once and reused.
  select(Range(9, 0));
  // Comparing addresses proves that hiding and showing kept the same object, so the reference
  // taken earlier stays usable.
  EXPECT_EQ(button(), &pen);
  EXPECT_TRUE(penShown());
}

TEST_F(HighlightColorButtonTest, PenHidesForACompositionAnotherFocusAndAReadOnlyView) {
  makeAndShow(QStringLiteral("Some ==mark== text\n"));
  NativeTextView& view = host->view();
  select(Range(9, 0));
  ASSERT_TRUE(penShown());
  // An unfinished composition of one letter at the caret, with no explicit range to replace.
  view.setMarkedText(platform::AttributedString(QStringLiteral("k")), Range(1, 0), Range::notFound());
  testwait::turn();
  EXPECT_FALSE(penShown());
  view.unmarkText();
  // Offset 9 lies inside the highlight whether or not the composed letter stayed in the text.
  view.setSelectedRange(Range(9, 0));
  testwait::turn();
  ASSERT_TRUE(penShown());

  // Another widget of the window taking the focus hides it at once.
  auto* field = new QLineEdit(&host->window);
  // A child added to a window already on screen stays hidden until shown, and a hidden widget
  // cannot take the focus.
  field->show();
  field->setFocus();
  testwait::turn();
  EXPECT_FALSE(penShown());
  // Returning the focus is enough to bring the pen back; the selection has not moved.
  view.setFocus();
  testwait::turn();
  EXPECT_TRUE(penShown());

  view.setEditable(false);
  // The update is called directly, so this checks its own test for an editable view rather than a
  // notification from setEditable.
  view.updateHighlightColorButton();
  EXPECT_FALSE(penShown());
}

TEST_F(HighlightColorButtonTest, NoPenForAClosingMarkerOutOfSight) {
  QString text = QStringLiteral("Top ==mark== here\n");
  // The filler makes the text far taller than the 300-point window, which leaves room to scroll to
  // 2000.
  for (int i = 0; i < 200; ++i) text += QStringLiteral("Line %1 of filler text\n").arg(i);
  makeAndShow(text, QSize(500, 300));
  NativeTextView& view = host->view();
  select(Range(8, 0));
  ASSERT_TRUE(penShown());
  // Scrolled far down: the marker is outside the visible rectangle and the laid-out viewport.
  host->scroll->scrollToPoint(QPointF(0, 2000));
  testwait::turn();
  view.updateHighlightColorButton();
  EXPECT_FALSE(penShown());
}

TEST_F(HighlightColorButtonTest, NoPenForAHighlightInATableDrawnAsAPicture) {
  const QString text = QStringLiteral("Intro ==out==\n\n| a | b |\n| --- | --- |\n| ==in== | 2 |\n\nafter\n");
  makeAndShow(text);
  NativeTextView& view = host->view();
  // Restyles the whole text so that the table has its picture before the caret goes near it.
  host->coordinator->restyleDocument({Range(0, text.size())}, std::nullopt);
  testwait::turn();
  const qsizetype inside = text.indexOf(u"==in==") + 3;
  // Checked first, because a missing pen proves nothing unless the table really is drawn as a
  // picture.
  ASSERT_TRUE(view.renderedTableAt(inside));
  select(Range(inside, 0));
  EXPECT_FALSE(penShown());
  // The ordinary highlight in the same text still gets its pen, so the table is what suppressed
  // the other one.
  select(Range(9, 0));
  EXPECT_TRUE(penShown());
}

TEST_F(HighlightColorButtonTest, PaletteShowsTheCurrentColourAndRecoloursAsOneUndoStep) {
  makeAndShow(QStringLiteral("Some ==mark== text\n"));
  NativeTextView& view = host->view();
  select(Range(9, 0));
  ASSERT_TRUE(penShown());

  button()->openPalette();
  ASSERT_TRUE(button()->paletteMenu);
  QStringList checked;
  EXPECT_EQ(paletteValues(&checked),
            (QStringList{"default", "red", "orange", "yellow", "green", "blue", "indigo", "purple"}));
  EXPECT_EQ(checked, QStringList{"default"});
  EXPECT_EQ(button()->paletteMenu->actions().at(0)->text(), QStringLiteral("Default Highlight"));
  EXPECT_TRUE(button()->paletteMenu->actions().at(1)->isSeparator());
  EXPECT_FALSE(paletteItem("red")->icon().isNull());

  paletteItem("red")->trigger();
  const QString red = QStringLiteral("Some ==mark==<!--norvel:highlight=red--> text\n");
  EXPECT_EQ(view.string(), red);
  EXPECT_TRUE(view.hasFocus());
  button()->paletteMenu->close();
  testwait::turn();

  // A red highlight: red is current, and "Default Highlight" makes it plain again.
  select(Range(9, 0));
  // The caret at 9 is still in the highlight, because the colour comment was added after the
  // closing marker.
  button()->openPalette();
  checked.clear();
  paletteValues(&checked);
  EXPECT_EQ(checked, QStringList{"red"});
  paletteItem("default")->trigger();
  EXPECT_EQ(view.string(), QStringLiteral("Some ==mark== text\n"));
  button()->paletteMenu->close();

  // Each choice is one undo step.
  view.undoManager()->undo();
  EXPECT_EQ(view.string(), red);
  view.undoManager()->undo();
  EXPECT_EQ(view.string(), QStringLiteral("Some ==mark== text\n"));
}

TEST_F(HighlightColorButtonTest, PaletteAndChoiceDoNothingAwayFromAHighlight) {
  makeAndShow(QStringLiteral("Some ==mark== text\n"));
  NativeTextView& view = host->view();
  select(Range(9, 0));
  ASSERT_TRUE(penShown());
  HighlightColorButton& pen = *button();
  // No turn follows, so the palette has to check the selection at the moment it is opened instead
  // of relying on the pen being hidden.
  view.setSelectedRange(Range(16, 0));
  pen.openPalette();
  EXPECT_FALSE(pen.paletteMenu);
  // No palette exists to take an item from, so a bare action carries the colour. The caret is
  // still outside, and the choice must be ignored.
  QAction red;
  red.setData(QStringLiteral("red"));
  pen.chooseColor(&red);
  QAction notAString;
  notAString.setData(3);
  // Back inside the highlight, so only the integer data, which is not a colour string, can stop
  // the change.
  view.setSelectedRange(Range(9, 0));
  pen.chooseColor(&notAString);
  EXPECT_EQ(view.string(), QStringLiteral("Some ==mark== text\n"));
}

}  // namespace
}  // namespace nv
