// SPDX-License-Identifier: GPL-3.0-or-later
// The editor around its text: the placeholder of an empty editor, selection
// ends kept off CR LF pairs, the centred selection overlay, spelling marks
// kept out of code, math, links and tables, and toggled spelling options.
#include <gtest/gtest.h>

#include "MarkdownEngine/view/PlaceholderLabelView.h"
#include "MarkdownEngine/view/TableSelectionView.h"
#include "Platform/text/TextStorage.h"
#include "Platform/view/HostedView.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/SpellingFixture.h"
#include "tests/support/WrapperHost.h"

namespace nv {
namespace {

using platform::Range;

class AroundTheTextTest : public ::testing::Test {
 protected:
  void makeAndShow(const QString& text) {
    host = std::make_unique<test::WrapperHost>(text);
    host->wrapper.placeholder = platform::AttributedString(QStringLiteral("Start writing"));
    host->make();
    ASSERT_TRUE(host->show());
    host->view().setFocus();
    host->update();
    testwait::turn();
  }
  bool placeholderShown() const {
    PlaceholderLabelView* label = host->view().placeholderView;
    return label && label->hostedView && !label->hostedView->isHidden();
  }
  // Marks every "wrodg" as a spell checker would.
  QList<Range> markMisspellings() {
    NativeTextView& view = host->view();
    const QString text = view.string();
    for (qsizetype at = text.indexOf(u"wrodg"); at >= 0; at = text.indexOf(u"wrodg", at + 1))
      view.setSpellingState(1, Range(at, 5));
    return testspelling::spellingMarks(view);
  }

  std::unique_ptr<test::WrapperHost> host;
};

TEST_F(AroundTheTextTest, PlaceholderShowsExactlyWhileTheTextIsEmpty) {
  makeAndShow(QString());
  NativeTextView& view = host->view();
  ASSERT_TRUE(placeholderShown());
  host->update();  // the frame follows the view's managed size on the next update
  EXPECT_EQ(view.placeholderView->hostedView->frame(), view.placeholderFrame());
  view.insertText(platform::AttributedString(QStringLiteral("x")));
  EXPECT_FALSE(placeholderShown());
  view.deleteBackward();
  EXPECT_TRUE(view.string().isEmpty());
  EXPECT_TRUE(placeholderShown());

  host->wrapper.placeholder = std::nullopt;
  host->update();
  EXPECT_FALSE(view.placeholderView);
}

TEST_F(AroundTheTextTest, SelectionEndsJumpOverACarriageReturnLineFeedInTheirDirection) {
  // "a\r\nb": the CR is at 1, the LF at 2.
  makeAndShow(QStringLiteral("a\r\nb\r\nc"));
  NativeTextView& view = host->view();
  struct Case {
    Range from, requested, expected;
  };
  const Case cases[] = {
      {Range(1, 0), Range(2, 0), Range(3, 0)},  // caret moving right lands after the LF
      {Range(3, 0), Range(2, 0), Range(1, 0)},  // moving left lands before the CR
      {Range(1, 0), Range(1, 1), Range(1, 2)},  // extending right covers the pair
      {Range(3, 0), Range(2, 1), Range(1, 2)},  // a start inside the pair moves back from the right
      {Range(0, 1), Range(0, 2), Range(0, 3)},  // the end grows over the pair
      {Range(0, 3), Range(0, 2), Range(0, 1)},  // and shrinks back before the CR
      {Range(1, 0), Range(5, 0), Range(4, 0)},  // a far jump into the second pair lands before it
  };
  for (const Case& c : cases) {
    view.setSelectedRange(c.from);
    view.setSelectedRange(c.requested);
    EXPECT_EQ(view.selectedRange(), c.expected)
        << c.from.location << "+" << c.from.length << " to " << c.requested.location << "+" << c.requested.length;
  }
}

TEST_F(AroundTheTextTest, CentredSelectionOverlayFollowsTheFocusedSelection) {
  makeAndShow(QStringLiteral("first line\nsecond line\n"));
  NativeTextView& view = host->view();
  EXPECT_TRUE(view.drawsCenteredSelection);
  EXPECT_EQ(view.selectedTextAttributes().get<platform::Color>(platform::AttrKey::backgroundColor),
            platform::Color::clear());
  view.setSelectedRange(Range(2, 12));
  ASSERT_TRUE(view.selectionHighlightView);
  const TableSelectionView& overlay = *view.selectionHighlightView;
  EXPECT_FALSE(overlay.hidden);
  ASSERT_EQ(overlay.rects.size(), 2);
  EXPECT_LT(overlay.rects[0].bottom(), overlay.rects[1].bottom());
  EXPECT_EQ(overlay.color, view.selectionBackgroundColor);

  view.setSelectedRange(Range(3, 0));
  EXPECT_TRUE(overlay.hidden);
  view.setSelectedRange(Range(2, 12));
  EXPECT_FALSE(overlay.hidden);
  view.clearFocus();
  testwait::turn();
  EXPECT_TRUE(overlay.hidden);
}

TEST_F(AroundTheTextTest, SpellingMarksStayOutOfCodeMathLinksAndTables) {
  makeAndShow(
      QStringLiteral("plain wrodg, `wrodg` and $wrodg^2$ and [wrodg](https://example.com)\n\n"
                     "| head |\n| --- |\n| wrodg |\n"));
  const QList<Range> marks = markMisspellings();
  EXPECT_EQ(marks, QList<Range>{Range(6, 5)});
}

TEST_F(AroundTheTextTest, WithoutTheCoordinatorCodeAndMathStillGetNoMark) {
  makeAndShow(QStringLiteral("wrodg `wrodg` $wrodg^2$"));
  NativeTextView& view = host->view();
  view.setDelegate(nullptr);
  const QList<Range> marks = markMisspellings();
  EXPECT_EQ(marks, QList<Range>{Range(0, 5)});
}

TEST_F(AroundTheTextTest, ToggledQuoteSubstitutionIsReportedOnce) {
  makeAndShow(QStringLiteral("text"));
  std::vector<SpellCheckingPolicy> reported;
  host->coordinator->onSpellCheckingPolicyChanged = [&](const SpellCheckingPolicy& policy) {
    reported.push_back(policy);
  };
  const bool before = host->view().isAutomaticQuoteSubstitutionEnabled();
  host->view().toggleAutomaticQuoteSubstitution();
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported.front().automaticQuoteSubstitution, !before);
}

}  // namespace
}  // namespace nv
