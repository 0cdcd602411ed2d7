// SPDX-License-Identifier: GPL-3.0-or-later
// What a selection change restyles and reports, in an unshown view whose
// delegate is the coordinator.
#include <gtest/gtest.h>

#include "MarkdownEngine/coordinator/InlineSelectionState.h"
#include "Platform/text/TextStorage.h"
#include "Platform/text/TextUtil.h"
#include "tests/support/FormatCoordinatorFixture.h"

namespace nv {
using platform::Range;

namespace {

using SelectionChangeTest = nv::test::FormatCoordinatorTest;

// The paragraphs the last selection change restyled, when it restyled.
std::optional<std::set<qsizetype>> selectionRestyledStarts(NativeTextViewCoordinator& coordinator,
                                                           const QString& text) {
  // No request at all gives nullopt, which the tests keep apart from a set: it means that the move
  // left the styling alone.
  if (coordinator.restyleRequests.empty()) return std::nullopt;
  std::set<qsizetype> starts;
  for (const Range& range : coordinator.restyleRequests.back().dirtyRanges)
    starts.insert(platform::textutil::paragraphRange(text, range).location);
  // Emptied after reading, so the next move is judged by its own request and not by an older one.
  coordinator.restyleRequests.clear();
  return starts;
}

}  // namespace

// Each step starts where the one before it ended, so the order of the table matters. Going from 4
// to 13 restyles the line left (0) and the line entered (10), while 18 to 36 restyles nothing,
// because the caret was already off the box.
TEST_F(SelectionChangeTest, CaretLineStatesRestyleTheirLinesAlone) {
  // Lines start at 0, 10 (task), 21 (rule), 25 (bullet) and 34.
  const QString text = QStringLiteral("plain one\n- [ ] task\n---\n- bullet\nplain two");
  show(text, Range(2, 0));
  view.setSelectedRange(Range(3, 0));
  // Drops what showing the text and the first move requested, so that the table starts from a
  // plain caret at 3.
  coordinator.restyleRequests.clear();
  struct Step {
    qsizetype caret;
    std::optional<std::set<qsizetype>> restyled;
  };
  const Step steps[] = {
      {4, std::nullopt},                  // plain text: nothing depends on the caret
      {13, std::set<qsizetype>{0, 10}},   // onto the task box
      {18, std::set<qsizetype>{10}},      // off the box, same line
      {36, std::nullopt},                 // already off the box
      {22, std::set<qsizetype>{21, 34}},  // onto the rule
      {23, std::nullopt},                 // along the rule
      {26, std::set<qsizetype>{21, 25}},  // from the rule onto the bullet marker
      {40, std::set<qsizetype>{25, 34}},  // off the marker
      {41, std::nullopt},
  };
  for (const Step& step : steps) {
    view.setSelectedRange(Range(step.caret, 0));
    EXPECT_EQ(selectionRestyledStarts(coordinator, text), step.restyled) << "caret " << step.caret;
    // The box, the rule and the bullet react to the caret without any token becoming active.
    EXPECT_TRUE(coordinator.activeTokenIndices.isEmpty());
  }
}

TEST_F(SelectionChangeTest, RevealingMarkupRestylesUnlessAnEditIsPending) {
  const QString text = QStringLiteral("Intro line.\n\nSome **bold** here.");
  show(text, Range(2, 0));
  view.setSelectedRange(Range(3, 0));
  coordinator.restyleRequests.clear();
  view.setSelectedRange(Range(20, 0));
  // The third line starts at 13 and its bold word at 20, so the caret's old and new lines are both
  // restyled.
  EXPECT_EQ(selectionRestyledStarts(coordinator, text), (std::set<qsizetype>{0, 13}));
  EXPECT_FALSE(coordinator.activeTokenIndices.isEmpty());

  // Inside an edit the text change restyles; a postponed drag restyle is dropped.
  coordinator.pendingEditedRange = Range(20, 0);
  // With the stored length equal to the present one, these fields put the coordinator in the
  // middle of an edit without changing the text.
  coordinator.pendingEditCount = 1;
  coordinator.previousDisplayLength = text.size();
  coordinator.needsRestyleAfterDrag = true;
  view.setSelectedRange(Range(2, 0));
  EXPECT_EQ(selectionRestyledStarts(coordinator, text), std::nullopt);
  EXPECT_FALSE(coordinator.needsRestyleAfterDrag);
  // The caret is still recorded although the restyle is left out, so the next move compares with 2
  // and not with 20.
  EXPECT_EQ(coordinator.previousCaretLocation, 2);
}

TEST_F(SelectionChangeTest, RawSourceAndWritingToolsOnlyScheduleTheReports) {
  const QString text = QStringLiteral("Some **bold** here.");
  MarkdownEditorConfiguration configuration = coordinator.configuration();
  configuration.services.bus.selectionBoldDidChange = QStringLiteral("test.selection.bold");
  coordinator.setConfiguration(configuration);
  int posts = 0;
  auto& center = platform::NotificationCenter::defaultCenter();
  const auto token = center.addObserver(*configuration.services.bus.selectionBoldDidChange, nullptr,
                                        [&](const platform::Notification&) { ++posts; });
  coordinator.onFormatStateChange = [](const MarkdownFormatState&) {};
  show(text, Range(1, 0));
  // Showing the text may post too; only posts made by the moves below count.
  posts = 0;

  // Moves from 1 into the bold word at 8. The report is only scheduled: the recorded caret stays
  // at 1, no token becomes active and nothing is posted yet. The caret goes back to 1 so that the
  // second call starts from the same place.
  const auto moveInto = [&] {
    coordinator.isFormatStateReportScheduled = false;
    view.setSelectedRange(Range(8, 0));
    EXPECT_TRUE(coordinator.isFormatStateReportScheduled);
    EXPECT_EQ(coordinator.previousCaretLocation, 1);
    EXPECT_TRUE(coordinator.activeTokenIndices.isEmpty());
    EXPECT_EQ(posts, 0);
    view.setSelectedRange(Range(1, 0));
  };
  coordinator.setWritingToolsActive(true);
  moveInto();
  // Switched off before raw source is switched on, so the second pass tests that mode by itself.
  coordinator.setWritingToolsActive(false);
  configuration.rawSourceMode = true;
  coordinator.setConfiguration(configuration);
  moveInto();
  // The observer refers to the local counter and the notification center outlives this test, so it
  // has to go before the counter does.
  center.removeObserver(token);
}

TEST_F(SelectionChangeTest, AClickOnALinkClearsTheInlineStateAndStops) {
  show(QStringLiteral("a site b [[Plan]]"), Range(1, 0));
  view.textStorage().addAttribute(platform::AttrKey::link, QStringLiteral("https://example.org"), Range(2, 4));
  std::vector<std::optional<InlineSelectionState>> states;
  coordinator.onInlineSelectionChange = [&](const std::optional<InlineSelectionState>& state) {
    states.push_back(state);
  };
  // Both flags are raised by hand, since clearing them could not be seen if they were down
  // already.
  wikiLinkActive = true;
  coordinator.isImageEmbedActive = true;
  view.setSelectedRange(Range(3, 0));
  ASSERT_EQ(states.size(), 1u);
  EXPECT_FALSE(states[0]);
  EXPECT_FALSE(wikiLinkActive);
  EXPECT_FALSE(coordinator.isImageEmbedActive);
  // The recorded caret is still 1 and not 3: the handler returns before it gets as far as noting
  // the new location.
  EXPECT_EQ(coordinator.previousCaretLocation, 1);
}

}  // namespace nv
