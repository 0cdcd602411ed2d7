// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "Platform/layout/LayoutManager.h"
#include "tests/support/EditorViewStack.h"
#include "tests/support/TextViewFixture.h"

namespace nv {
namespace {

using platform::Range;

// "# A" folds [4, 15) (its "a1", "## B" and "b1"), "## B" folds [12, 15),
// "# C" folds [19, 22), which runs to the end of the text.
class NativeTextViewFoldsTest : public ::testing::Test {
 protected:
  // The window is shown and its width fixed before the text goes in, so the first layout already
  // uses the width the tests measure with. The font is set both as the base font and as a typing
  // attribute.
  void SetUp() override {
    view().baseFont = platform::testing::testFont();
    view().setTypingAttributes(platform::AttributeDict{{platform::AttrKey::font, view().baseFont}});
    platform::testing::showFocused(*stack.scroll, view(), QSize(500, 400));
    stack.fitWidth();
    // Paragraph starts are 0 ("# A"), 4 ("a1"), 7 ("## B"), 12 ("b1"), 15 ("# C") and 19 ("c1"),
    // and the length is 22. Every offset in the tests below counts on this text, so a change here
    // moves them all.
    view().setString(QStringLiteral("# A\na1\n## B\nb1\n# C\nc1\n"));
    view().refreshViewportLayout();
  }
  NativeTextView& view() { return *stack.view; }
  // The first member is where the heading line starts. The body begins after that line's break, so
  // offset 3, the end of "# A", stays visible while 4 is hidden. `fromBounds` takes a start and an
  // end, unlike `Range(location, length)`.
  static HeadingFold foldA() { return HeadingFold{0, Range::fromBounds(4, 15)}; }
  static HeadingFold foldB() { return HeadingFold{7, Range::fromBounds(12, 15)}; }
  static HeadingFold foldC() { return HeadingFold{15, Range::fromBounds(19, 22)}; }

  test::EditorViewStack stack;
};

// The layout's generation counter shows whether a call laid the text out again: it rises by one
// for the first list and stays put when an equal list is installed.
TEST_F(NativeTextViewFoldsTest, InstallingFoldsRelaysOutOnceAndFiltersOnlyWhileFoldsExist) {
  view().setSelectedRange(Range(5, 0));
  const quint64 generation = stack.layout().generation;
  view().applyHeadingFolds({foldA(), foldB()});
  EXPECT_EQ(stack.layout().generation, generation + 1);
  view().applyHeadingFolds({foldA(), foldB()});
  EXPECT_EQ(stack.layout().generation, generation + 1);
  // The nested fold waits in `sections`; only the outer one hides text.
  EXPECT_EQ(view().headingFolds.visibleBoundaries, HeadingFoldList{foldA()});
  EXPECT_EQ(view().layoutManager().elementFilter(), &view());
  // A caret in the newly hidden text moves to the heading.
  EXPECT_EQ(view().selectedRange(), Range(0, 0));
  // Hidden paragraphs take no height: "# C" follows "# A" directly.
  EXPECT_EQ(stack.layout().estimatedTop(15), stack.layout().estimatedTop(0).value() + stack.layout().index.heights[0]);

  // With the outer fold gone, the inner one is no longer covered by it and becomes a visible
  // boundary itself.
  view().applyHeadingFolds({foldB()});
  EXPECT_EQ(view().headingFolds.visibleBoundaries, HeadingFoldList{foldB()});
  view().applyHeadingFolds({});
  EXPECT_EQ(view().layoutManager().elementFilter(), nullptr);
}

// Hidden offsets have two ways out: the end of the body, 15 for "# A", or the end of the heading
// line, 3. The previous caret decides which. The fold of "# C" has no visible text after it, so
// even a caret coming from above goes back to 18, the end of its heading line.
TEST_F(NativeTextViewFoldsTest, CaretsStepOverHiddenTextByTheDirectionTheyCameFrom) {
  view().applyHeadingFolds({foldA(), foldC()});
  const struct {
    const char* name;
    qsizetype from;
    Range requested;
    Range landed;
  } cases[] = {
      {"moving down into a body", 0, Range(8, 0), Range(15, 0)},
      {"moving up into a body", 16, Range(8, 0), Range(3, 0)},
      {"at the body's start from after it", 16, Range(4, 0), Range(3, 0)},
      {"into a body that ends the text", 0, Range(20, 0), Range(18, 0)},
      {"at the very end inside that body", 0, Range(22, 0), Range(18, 0)},
      {"a range is left alone", 0, Range(2, 10), Range(2, 10)},
      {"visible text is left alone", 16, Range(17, 0), Range(17, 0)},
  };
  for (const auto& c : cases) {
    // This first call puts the caret at a visible place, which gives the second call its
    // direction. Without it each case would depend on where the one before it ended.
    view().setSelectedRange(Range(c.from, 0));
    view().setSelectedRange(c.requested);
    EXPECT_EQ(view().selectedRange(), c.landed) << c.name;
  }
}

TEST_F(NativeTextViewFoldsTest, DeleteKeysNextToHiddenTextUnfoldInsteadOfDeleting) {
  const QString text = view().string();
  view().applyHeadingFolds({foldA()});
  // Offset 15 is the start of "# C", directly after the hidden body, so a plain backspace would
  // remove the line break at 14, which the user cannot see.
  view().setSelectedRange(Range(15, 0));
  view().deleteBackward();
  EXPECT_EQ(view().string(), text);
  EXPECT_TRUE(view().headingFolds.sections.empty());
  // The same key at the same caret now deletes, since the first press removed the fold: the break
  // at 14 goes and "b1" joins "# C".
  view().deleteBackward();
  EXPECT_EQ(view().string(), QString(text).remove(14, 1));

  // Forward delete at the end of the heading line opens the fold; inside the line it deletes.
  view().setString(text);
  view().applyHeadingFolds({foldA()});
  // Offset 3 is just before the heading's own line break. Deleting that break would pull the
  // hidden "a1" into the heading.
  view().setSelectedRange(Range(3, 0));
  view().deleteForward();
  EXPECT_EQ(view().string(), text);
  EXPECT_TRUE(view().headingFolds.sections.empty());
  view().applyHeadingFolds({foldA()});
  // From offset 2 the word to delete starts with the visible "A", so the fold does not stand in
  // the way.
  view().setSelectedRange(Range(2, 0));
  view().deleteWordForward();
  EXPECT_NE(view().string(), text);
}

TEST_F(NativeTextViewFoldsTest, TypingAtAFoldedHeadingsLineStartDropsTheFold) {
  view().applyHeadingFolds({foldA()});
  view().setSelectedRange(Range(0, 0));
  view().insertText(QStringLiteral("x"));
  EXPECT_TRUE(view().headingFolds.sections.empty());
  EXPECT_EQ(view().layoutManager().elementFilter(), nullptr);
  // Index 1 is the paragraph "a1". A height above zero shows that it was really laid out again,
  // not just that the fold list was emptied.
  EXPECT_GT(stack.layout().index.heights[1], 0);
}

}  // namespace
}  // namespace nv
