// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <cmath>
#include <limits>

#include "MarkdownEngine/view/ClampedScrollView.h"
#include "MarkdownEngine/view/TableWidthRestyler.h"
#include "tests/support/EditorViewStack.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/TextViewFixture.h"

namespace nv {
namespace {

using HeightBehavior = MarkdownEditorConfiguration::HeightBehavior;

// The full amount is the percentage of the clip, limited by the maximum, then raised to the
// minimum, less one line: 50 % of 1000 is 500, cut to 450, less 20 gives 430. The minimum is
// applied last, so 500 beats a maximum of 100 and leaves 480. A line of 600 would make the amount
// negative, which becomes 0. Content of 575 is half way up the ramp, as (575 - 150) / 850 = 0.5,
// and 427.5 is rounded down to 427.
TEST(NativeTextViewFrame, BottomOverscrollRampsInAndKeepsTheMinimum) {
  struct Case {
    const char* name;
    qreal content, clip, line, maxPoints, minPoints;
    HeightBehavior behavior;
    qreal expected;
  };
  // Defaults: 50 % of the clip, ramp from 15 % of the clip over the next 85 %.
  const Case cases[] = {
      {"content below the ramp", 100, 1000, 20, 450, 40, HeightBehavior::scrolls, 0},
      {"half way up the ramp", 575, 1000, 20, 450, 40, HeightBehavior::scrolls, std::floor((430 + 425) * 0.5)},
      {"past the ramp", 2000, 1000, 20, 450, 40, HeightBehavior::scrolls, 430},
      {"minimum above maximum", 2000, 1000, 20, 100, 500, HeightBehavior::scrolls, 480},
      {"line taller than the amount", 2000, 1000, 600, 450, 40, HeightBehavior::scrolls, 0},
      {"fitting the content", 2000, 1000, 20, 450, 40, HeightBehavior::fitsContent, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NativeTextView view;
    auto configuration = MarkdownEditorConfiguration::defaults();
    configuration.heightBehavior = c.behavior;
    // The percentage is not set here, so the cases rely on the default of 50 %.
    configuration.overscroll.maxPoints = c.maxPoints;
    configuration.overscroll.minPoints = c.minPoints;
    view.setConfiguration(configuration);
    EXPECT_EQ(view.bottomOverscroll(c.content, c.clip, c.line), c.expected);
  }
}

class NativeTextViewFrameTest : public ::testing::Test {
 protected:
  // The default argument gives googletest the constructor without arguments it needs. It also lets
  // one scroll view reach both the `scroll` member, which keeps its concrete type, and the stack.
  // Inside the initialiser list `scroll` is the parameter, not the member. The fixture never
  // deletes it.
  explicit NativeTextViewFrameTest(ClampedScrollView* scroll = new ClampedScrollView)
      : scroll(scroll), stack(nullptr, scroll) {}
  // The configuration goes in before the text, so the first layout already follows the insets,
  // reading width and height behaviour under test.
  void show(const QString& text, MarkdownEditorConfiguration configuration = MarkdownEditorConfiguration::defaults()) {
    view().setConfiguration(configuration);
    view().baseFont = platform::testing::testFont();
    view().setTypingAttributes(platform::AttributeDict{{platform::AttrKey::font, view().baseFont}});
    platform::testing::showFocused(*stack.scroll, view(), QSize(500, 600));
    stack.fitWidth();
    view().setString(text);
    view().refreshViewportLayout();
  }
  NativeTextView& view() { return *stack.view; }
  qreal clipHeight() { return stack.scroll->clipBounds().height(); }

  ClampedScrollView* scroll;
  test::EditorViewStack stack;
};

TEST_F(NativeTextViewFrameTest, TheFrameIsTheManagedHeightNotTheProposedOne) {
  show(QStringLiteral("one\ntwo\n"));
  // Short content in a scrolling editor fills the clip below the header.
  const qreal height = view().frame().height();
  // The header and the layout's slide take their share of the clip, so the floor for the frame is
  // what remains. Half a point is allowed for rounding.
  EXPECT_GE(height, clipHeight() - stack.container->headerHeight - stack.layout().slide - 0.5);
  EXPECT_EQ(scroll->contentInsets().bottom, 0);

  // The text system proposing a height for the same width changes nothing.
  view().frameView()->setFrameSize(QSizeF(view().frame().width(), 5000));
  EXPECT_EQ(view().frame().height(), height);

  // Fitting the content: no overscroll and no clip floor.
  auto fits = MarkdownEditorConfiguration::defaults();
  fits.heightBehavior = HeightBehavior::fitsContent;
  view().setConfiguration(fits);
  // The scroll view has a flag of its own, set here by hand beside the view's configuration.
  scroll->fitsContent = true;
  // The overscroll is worked out before the frame is sized, so that the height checked below no
  // longer contains the amount from the scrolling mode.
  view().applyOverscroll(scroll);
  view().applyManagedFrameSize(view().frame().width());
  EXPECT_EQ(view().activeBottomOverscroll, 0);
  // The managed height is the content rounded up to whole points, less the slide, and never below
  // 1, so an empty text would still leave a frame.
  EXPECT_EQ(view().frame().height(), std::max<qreal>(1, std::ceil(view().baseContentHeight) - stack.layout().slide));
  EXPECT_LT(view().frame().height(), clipHeight() / 2);
  // Only the height is reported as intrinsic; the width is left to whatever lays out the scroll
  // view.
  EXPECT_EQ(scroll->intrinsicContentSize(),
            QSizeF(platform::ScrollView::NoIntrinsicMetric, stack.container->contentHeight()));
}

// A container of 600 is too narrow for the reading width of 700, so the available width decides: a
// column of 544 centred with (600 - 544) / 2 = 28 on each side. Taking the inset of 40 off both
// sides leaves 464 for the text.
TEST_F(NativeTextViewFrameTest, AReadingWidthCentresANarrowerColumn) {
  auto configuration = MarkdownEditorConfiguration::defaults();
  configuration.readingWidth = 700;
  configuration.textInsets.horizontal = 40;
  show(QStringLiteral("text\n"), configuration);
  // The text container's inset is set to the same 40 as the configuration, since the text width
  // expected below depends on it.
  view().setTextContainerInset(QSizeF(40, 0));
  view().resizeContainer(600);
  EXPECT_EQ(view().readingColumnWidth(), 544);
  EXPECT_EQ(view().frame().x(), 28);
  EXPECT_EQ(view().frame().width(), 544);
  EXPECT_EQ(view().textContainer().width(), 464);

  // Before any width is known an infinite reading width gives a standard column.
  NativeTextView fresh;
  configuration.readingWidth = std::numeric_limits<double>::infinity();
  fresh.setConfiguration(configuration);
  // The 80 is the horizontal inset of 40 on both sides, around a standard text width of 660.
  EXPECT_EQ(fresh.readingColumnWidth(), 80 + 660);
}

// Stands for the editor's coordinator: refuses the width restyle while text is composed.
struct Restyler : platform::TextViewDelegate, TableWidthRestyler {
  // Must be set before the delegate is installed, because `restyleForWidthChange` uses it without
  // a null check.
  NativeTextView* view = nullptr;
  int restyles = 0;
  QList<platform::Range> rerenderTablesForWidth() override { return {}; }
  // Returning false means the restyle did not happen, and the view then keeps its update pending.
  // Only accepted calls are counted, so refusals during composition leave `restyles` as it was.
  bool restyleForWidthChange() override {
    if (view->hasMarkedText()) return false;
    ++restyles;
    return true;
  }
  bool isRebuildingDocument() const override { return false; }
  bool isWritingToolsActive() const override { return false; }
};

TEST_F(NativeTextViewFrameTest, TablesFollowANewWidthAfterCompositionAndOnceAfterALiveResize) {
  show(QStringLiteral("| a | b |\n"));
  Restyler restyler;
  restyler.view = &view();
  view().setDelegate(&restyler);
  // One turn of the event loop lets work left over from showing the view and setting the delegate
  // run first. The counter is then reset, so only the width changes below are counted.
  testwait::turn();
  restyler.restyles = 0;

  // Marked text is what an input method shows while a word is still being composed. From here
  // until `unmarkText` the delegate refuses to restyle.
  view().setMarkedText(platform::AttributedString(QStringLiteral("ka")), platform::Range(2, 0), platform::Range(0, 0));
  stack.container->setFrameSize(QSizeF(450, stack.container->frame().height()));
  testwait::turn();
  EXPECT_EQ(restyler.restyles, 0);
  EXPECT_TRUE(view().pendingTableWidthChangeUpdate);
  // The width does not change again here: the end of the composition alone has to bring the
  // pending update back.
  view().unmarkText();
  testwait::turn();
  EXPECT_EQ(restyler.restyles, 1);
  EXPECT_FALSE(view().pendingTableWidthChangeUpdate);

  // Held back over a whole live resize, then re-rendered once.
  auto configuration = view().configuration();
  configuration.rendersTablesDuringLiveResize = false;
  view().setConfiguration(configuration);
  scroll->viewWillStartLiveResize();
  // The loop runs after each width, so a restyle that was only deferred by a turn would show up in
  // the count. It must still be 1 after all three.
  for (int width : {440, 430, 420}) {
    stack.container->setFrameSize(QSizeF(width, stack.container->frame().height()));
    testwait::turn();
  }
  EXPECT_EQ(restyler.restyles, 1);
  scroll->viewDidEndLiveResize();
  testwait::turn();
  EXPECT_EQ(restyler.restyles, 2);
  EXPECT_FALSE(view().pendingTableWidthChangeUpdate);
  // The delegate is a local and is destroyed before the fixture's view, so the view must let go of
  // it here.
  view().setDelegate(nullptr);
}

}  // namespace
}  // namespace nv
