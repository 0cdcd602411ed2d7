// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/text/TextStorage.h"
#include "tests/support/EditorViewStack.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/TextViewFixture.h"

namespace nv {
namespace {

using platform::Range;

HeadingFold outlineFold(qsizetype heading, qsizetype lower, qsizetype upper) {
  return HeadingFold{heading, Range::fromBounds(lower, upper)};
}

TEST(HeadingSections, BodiesRunToTheNextHeadingOfTheSameOrASmallerLevel) {
  // "# A" 0, "## B" 6, "### C" 13, "## D" 21, "## E" 26, "# F" 33 (the last line).
  const QString text = QStringLiteral("# A\na\n## B\nb\n### C\nc\n## D\n## E\ne\n# F");
  const QList<OutlineEntry> entries{{1, 0, 2, "A"},   {2, 6, 9, "B"},   {3, 13, 17, "C"},
                                    {2, 21, 24, "D"}, {2, 26, 29, "E"}, {1, 33, 35, "F"}};
  ASSERT_EQ(text.mid(21, 4), QStringLiteral("## D"));
  ASSERT_EQ(text.mid(33), QStringLiteral("# F"));
  const std::vector<NativeTextViewCoordinator::HeadingSection> expected{
      {outlineFold(0, 4, 33), false},  {outlineFold(6, 11, 21), false},  {outlineFold(13, 19, 21), false},
      {outlineFold(21, 26, 26), true}, {outlineFold(26, 31, 33), false}, {outlineFold(33, 36, 36), true},
  };
  EXPECT_EQ(NativeTextViewCoordinator::headingSections(entries, text), expected);
  EXPECT_TRUE(NativeTextViewCoordinator::headingSections({}, text).empty());
}

// A shown editor stack with a coordinator that reports the outline and shows fold controls.
class OutlineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view().baseFont = platform::testing::testFont();
    view().setTypingAttributes(platform::AttributeDict{{platform::AttrKey::font, view().baseFont}});
    MarkdownEditorConfiguration configuration = MarkdownEditorConfiguration::defaults();
    configuration.showsHeadingFoldControls = true;
    view().setConfiguration(configuration);
    coordinator.setConfiguration(configuration);
    platform::testing::showFocused(*stack.scroll, view(), QSize(500, 400));
    stack.fitWidth();
    view().setDelegate(&coordinator);
    coordinator.setTextView(&view());
    coordinator.onOutlineChange = [this](const QList<MarkdownOutlineItem>& items) { reports.push_back(items); };
    setText(QStringLiteral("# A\na\n## B\nb\n# C\nc\n# D\n"));
  }
  void TearDown() override { view().setDelegate(nullptr); }
  NativeTextView& view() { return *stack.view; }
  void setText(const QString& text) {
    view().setString(text);
    ++coordinator.parseGeneration;
    view().refreshViewportLayout();
    coordinator.reportOutline();
  }

  test::EditorViewStack stack;
  QString hostText;
  bool wikiLinkActive = false;
  NativeTextViewCoordinator coordinator{
      Binding<QString>::to(hostText), QStringLiteral("Body"), 14, Binding<bool>::to(wikiLinkActive), nullptr, nullptr};
  std::vector<QList<MarkdownOutlineItem>> reports;
};

TEST_F(OutlineTest, ReportsTheItemsOnlyWhenTheyChange) {
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], (QList<MarkdownOutlineItem>{{0, 1, "A"}, {1, 2, "B"}, {2, 1, "C"}, {3, 1, "D"}}));
  coordinator.reportOutline();
  view().textStorage().replaceCharacters(Range(5, 0), QStringLiteral("more "));
  coordinator.reportOutline();
  EXPECT_EQ(reports.size(), 1u);
  // Ids are positions: a heading at the top renumbers them all.
  view().textStorage().replaceCharacters(Range(0, 0), QStringLiteral("# Top\n"));
  coordinator.reportOutline();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[1].size(), 5);
  EXPECT_EQ(reports[1][1], (MarkdownOutlineItem{1, 1, "A"}));
  // 0.3 s after the last of several requests, one report runs.
  coordinator.scheduleOutlineReport(false);
  coordinator.scheduleOutlineReport(false);
  EXPECT_TRUE(platform::Scheduler::instance().isPending(&coordinator, QStringLiteral("reportOutline")));
}

TEST_F(OutlineTest, FoldCommandsToggleNonEmptySectionsAndOpenWhatHidesAHeading) {
  coordinator.toggleHeadingFold(0);
  EXPECT_EQ(view().headingFolds.sections, HeadingFoldList{outlineFold(0, 4, 13)});
  // Folding the nested heading opens the section hiding it.
  coordinator.toggleHeadingFold(1);
  EXPECT_EQ(view().headingFolds.sections, HeadingFoldList{outlineFold(6, 11, 13)});
  coordinator.toggleHeadingFold(1);
  EXPECT_TRUE(view().headingFolds.sections.empty());
  // "# D" ends the text: its section is empty and cannot fold.
  coordinator.toggleHeadingFold(3);
  coordinator.toggleHeadingFold(7);
  EXPECT_TRUE(view().headingFolds.sections.empty());

  coordinator.setAllHeadingsFolded(true);
  EXPECT_EQ(view().headingFolds.sections,
            (HeadingFoldList{outlineFold(0, 4, 13), outlineFold(6, 11, 13), outlineFold(13, 17, 19)}));
  coordinator.setAllHeadingsFolded(false);
  EXPECT_TRUE(view().headingFolds.sections.empty());

  view().setSelectedRange(Range(12, 0));
  coordinator.toggleCurrentSection();
  EXPECT_EQ(view().headingFolds.sections, HeadingFoldList{outlineFold(6, 11, 13)});
}

TEST_F(OutlineTest, StaleOrRefusedFoldRequestsChangeNothing) {
  // The title at index 0 changed since the last report.
  view().textStorage().replaceCharacters(Range(2, 1), QStringLiteral("Z"));
  coordinator.toggleHeadingFold(0);
  EXPECT_TRUE(view().headingFolds.sections.empty());
  coordinator.reportOutline();
  coordinator.toggleHeadingFold(0);
  EXPECT_EQ(view().headingFolds.sections.size(), 1u);

  // The fold button of a heading inside a hidden body refuses; the folded heading's own toggles.
  coordinator.reportOutline();
  EXPECT_FALSE(coordinator.toggleHeadingFold(qsizetype(6), view()));
  EXPECT_TRUE(coordinator.toggleHeadingFold(qsizetype(0), view()));
  EXPECT_TRUE(view().headingFolds.sections.empty());
  // After an edit the button waits for the next report.
  view().textStorage().replaceCharacters(Range(5, 0), QStringLiteral("x"));
  EXPECT_FALSE(coordinator.toggleHeadingFold(qsizetype(0), view()));

  view().setEditable(false);
  coordinator.reportOutline();
  coordinator.toggleHeadingFold(0);
  coordinator.setAllHeadingsFolded(true);
  EXPECT_TRUE(view().headingFolds.sections.empty());
}

TEST_F(OutlineTest, TheReportKeepsFoldsThatStillOpenASectionAndRawSourceModeDropsThem) {
  coordinator.setAllHeadingsFolded(true);
  ASSERT_EQ(view().headingFolds.sections.size(), 3u);
  // Typing in "# C"'s body drops its fold, and the new heading there leaves its section empty.
  view().textStorage().replaceCharacters(Range(17, 0), QStringLiteral("# N\n"));
  coordinator.reportOutline();
  EXPECT_EQ(view().headingFolds.sections, (HeadingFoldList{outlineFold(0, 4, 13), outlineFold(6, 11, 13)}));
  // Typing at a folded heading's line start drops its fold; the fold after the edit shifts and stays.
  view().textStorage().replaceCharacters(Range(0, 0), QStringLiteral("intro\n"));
  coordinator.reportOutline();
  EXPECT_EQ(view().headingFolds.sections, HeadingFoldList{outlineFold(12, 17, 19)});

  MarkdownEditorConfiguration raw = coordinator.configuration();
  raw.rawSourceMode = true;
  coordinator.setConfiguration(raw);
  view().setConfiguration(raw);
  coordinator.reportOutline();
  EXPECT_TRUE(view().headingFolds.sections.empty());
  EXPECT_TRUE(coordinator.headingSectionsForControls.empty());
}

TEST_F(OutlineTest, RevealingAHeadingOpensItsFoldsAndPlacesTheCaretAtItsText) {
  setText(QString(QStringLiteral("# A\n%1## B\nb\n# C\n")).arg(QStringLiteral("line\n").repeated(200)));
  coordinator.toggleHeadingFold(0);
  ASSERT_FALSE(view().headingFolds.sections.empty());
  coordinator.revealHeading(1, false);
  EXPECT_TRUE(view().headingFolds.sections.empty());
  const qsizetype b = view().string().indexOf(QStringLiteral("## B"));
  EXPECT_EQ(view().selectedRange(), Range(b + 3, 0));
  EXPECT_EQ(stack.layout().paragraphStartAtVisibleOffset(0), b);

  // An edit that keeps the length moves the headings: the stored entries are not reused.
  const QString moved = (view().string().left(3) + u'x' + view().string().mid(3)).chopped(1);
  view().textStorage().replaceCharacters(Range(0, view().string().size()), moved);
  ++coordinator.parseGeneration;
  coordinator.revealHeading(1, false);
  EXPECT_EQ(view().selectedRange(), Range(moved.indexOf(QStringLiteral("## B")) + 3, 0));
  coordinator.revealHeading(-1, false);
  coordinator.revealHeading(9, false);
  EXPECT_EQ(view().selectedRange(), Range(moved.indexOf(QStringLiteral("## B")) + 3, 0));
}

}  // namespace
}  // namespace nv
