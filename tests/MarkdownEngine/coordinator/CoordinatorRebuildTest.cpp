// SPDX-License-Identifier: GPL-3.0-or-later
// The document rebuild: one storage replacement styled off screen, a styled
// prefix for long texts, the undo-history rule, the saved selection and raw
// source mode.
#include <gtest/gtest.h>

#include <algorithm>

#include "MarkdownEngine/commands/MarkdownTextStatistics.h"
#include "MarkdownEngine/configuration/ParsePrefetch.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/coordinator/ParseStatistics.h"
#include "MarkdownEngine/coordinator/ParsedDocument.h"
#include "MarkdownEngine/coordinator/ParsedDocumentFiling.h"
#include "MarkdownEngine/styling/BaseStyle.h"
#include "MarkdownEngine/syntax/tokens/DocumentParseState.h"
#include "MarkdownEngine/syntax/tokens/MarkdownTokenizer.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "MarkdownEngine/view/ViewportLayout.h"
#include "Platform/runtime/UndoManager.h"
#include "Platform/text/TextStorage.h"
#include "tests/support/CoordinatorFixture.h"
#include "tests/support/Corpus.h"
#include "tests/support/EventLoopWait.h"

namespace nv {
namespace {

using platform::Range;
using Snapshot = NativeTextViewCoordinator::UndoSnapshot;

// Corpus documents one after another, cut to exactly `length` units.
QString rebuildCorpusText(qsizetype length) {
  QString text;
  const auto documents = test::corpusDocuments();
  // Callers skip their test on an empty text. Without this return the loop below would never end,
  // as nothing would be added.
  if (documents.empty()) return text;
  while (text.size() < length) {
    for (const auto& document : documents) text += document.second + u'\n';
  }
  // The loop adds whole rounds of documents and so overshoots; the cut gives the exact length that
  // the tests at the size limit depend on.
  text.truncate(length);
  return text;
}

// Adds to the shared view fixture the two things these tests repeat: the attributes of unstyled
// text, to compare the storage with, and a short form of the rebuild call. The inherited count of
// writes shows how often the storage was changed.
class CoordinatorRebuildTest : public test::CoordinatorViewTest {
 protected:
  // Worked out anew on each call from the coordinator's present font and configuration, so it
  // stays right after a test sets another configuration.
  platform::AttributeDict base() const {
    const auto [font, style] =
        baseParagraphStyle(coordinator.fontName, coordinator.fontSize, coordinator.configuration());
    return baseAttributes(font, style, coordinator.configuration().theme);
  }
  void rebuild(const QString& stored, bool restoresSelection, std::optional<Snapshot> snapshot, bool oneStep) {
    coordinator.rebuildDocument(stored, &view, false, restoresSelection, snapshot, oneStep);
  }
};

TEST_F(CoordinatorRebuildTest, LongDocumentGetsOneReplacementWithAStyledPrefix) {
  // One unit more than the 100000 that the next test expects to be styled whole, so this is the
  // shortest text that gets only a prefix.
  const QString text = rebuildCorpusText(100001);
  if (text.isEmpty()) GTEST_SKIP() << "no corpus";
  rebuild(text, true, std::nullopt, true);
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(view.string(), text);
  EXPECT_FALSE(coordinator.isRebuildingDocument());

  // The prefix ends with the first block that reaches past 16383, so no block is styled in part. A
  // block ending at 16383 is not enough; one ending at 16384 is.
  qsizetype prefixEnd = -1;
  for (const Block& block : coordinator.cachedParsedDocument->blocks) {
    if (block.range.end() > 16383) {
      prefixEnd = block.range.end();
      break;
    }
  }
  // Also fails when no block was found, as prefixEnd is then still -1.
  ASSERT_GT(prefixEnd, 16383);
  ASSERT_LT(prefixEnd, text.size());
  EXPECT_EQ(coordinator.deferredStyle.ranges, QList{Range::fromBounds(prefixEnd, text.size())});

  // Past the prefix only the base attributes, in one piece.
  int pieces = 0;
  view.textStorage().enumerateAttributes(Range::fromBounds(prefixEnd, text.size()), {},
                                         [&](const platform::AttributeDict& attributes, Range, bool&) {
                                           ++pieces;
                                           EXPECT_EQ(attributes, base());
                                         });
  EXPECT_EQ(pieces, 1);
  // The prefix is styled: something in it differs from the base.
  bool styled = false;
  // Stops at the first run that differs from the base; one is enough.
  view.textStorage().enumerateAttributes(
      Range(0, prefixEnd), {},
      [&](const platform::AttributeDict& attributes, Range, bool& stop) { stop = styled = attributes != base(); });
  EXPECT_TRUE(styled);
}

TEST_F(CoordinatorRebuildTest, DocumentAtTheLimitIsStyledWholeAsAFullRestyleStylesIt) {
  const QString text = rebuildCorpusText(100000);
  if (text.isEmpty()) GTEST_SKIP() << "no corpus";
  rebuild(text, true, std::nullopt, true);
  // At exactly 100000 units nothing is left for later.
  EXPECT_TRUE(coordinator.deferredStyle.isEmpty());
  // A full restyle of the whole text finds nothing to change.
  writes = 0;
  // The count was set to zero after the rebuild, so it covers this call alone. No write means that
  // the attributes made off screen already equal those of the ordinary restyle.
  coordinator.restyleDocument({Range(0, text.size())}, std::nullopt);
  EXPECT_EQ(writes, 0);
}

TEST_F(CoordinatorRebuildTest, FarTextStyledAsItComesIntoViewMatchesAFullStyling) {
  const QString text = rebuildCorpusText(400000);
  if (text.isEmpty()) GTEST_SKIP() << "no corpus";
  rebuild(text, true, std::nullopt, true);
  ASSERT_FALSE(coordinator.deferredStyle.isEmpty());
  const auto attributesIn = [&](Range range) {
    std::vector<std::pair<Range, platform::AttributeDict>> runs;
    view.textStorage().enumerateAttributes(range, {}, [&](const platform::AttributeDict& attributes, Range run, bool&) {
      runs.emplace_back(run, attributes);
    });
    return runs;
  };
  // Far text about to be laid out (a jump to the end, a search hit), then
  // the idle slices around the viewport's run there.
  const Range shown(300000, 6000);
  coordinator.styleDeferredRanges(shown);
  // The idle slice works around the viewport's run, which is set by hand here to stand for a view
  // scrolled to the far text.
  view.viewportLayout().runStart = shown.location;
  view.viewportLayout().runEnd = shown.end();
  coordinator.styleDeferredSlice();
  for (const Range& deferred : std::as_const(coordinator.deferredStyle.ranges))
    ASSERT_EQ(deferred.intersection(shown).length, 0) << deferred.location;
  // A window from 280000 to 320000, wider than the shown text, so that it takes in what the idle
  // slice styled around it.
  const Range around(shown.location - 20000, 40000);
  std::vector<Range> styled;
  // Collects the parts of the window that are not deferred, which needs the deferred ranges in
  // ascending order. With 16400 to 295000 and 310000 to 400000 deferred, the first pass adds
  // nothing and moves to 295000, the second adds 295000 to 310000 and then leaves the window.
  for (qsizetype at = around.location; at < around.end();) {
    const auto next = std::find_if(coordinator.deferredStyle.ranges.cbegin(), coordinator.deferredStyle.ranges.cend(),
                                   [&](const Range& deferred) { return deferred.end() > at; });
    const qsizetype end =
        next == coordinator.deferredStyle.ranges.cend() ? around.end() : std::min(around.end(), next->location);
    if (end > at) styled.push_back(Range::fromBounds(at, end));
    // The range found ends after the current position, so each pass moves forward and the loop
    // ends.
    at = next == coordinator.deferredStyle.ranges.cend() ? around.end() : std::max(end, next->end());
  }
  ASSERT_FALSE(styled.empty());
  // Copied before the full restyle, which writes over the same storage.
  std::vector<std::vector<std::pair<Range, platform::AttributeDict>>> piecewise;
  for (const Range& range : styled) piecewise.push_back(attributesIn(range));

  // The whole text styled at once gives the same attributes there.
  coordinator.restyleDocument({Range(0, text.size())}, std::nullopt);
  for (size_t i = 0; i < styled.size(); ++i) {
    SCOPED_TRACE(styled[i].location);
    // The runs are compared with their ranges, so the attributes must also change at the same
    // places.
    EXPECT_EQ(attributesIn(styled[i]), piecewise[i]);
  }
}

TEST_F(CoordinatorRebuildTest, LongDocumentTakesItsBackgroundParse) {
  const QString text = rebuildCorpusText(120000);
  if (text.isEmpty()) GTEST_SKIP() << "no corpus";
  // Set before the parse is started, so that the background parse and the rebuild work from the
  // same configuration.
  coordinator.setConfiguration(MarkdownEditorConfiguration::defaults());
  // The count is shared by the whole process, so the test compares with where it stood and not
  // with zero.
  const qsizetype pending = ParsePrefetch::pendingCount();
  ParsePrefetch::start(text, coordinator.configuration());
  ASSERT_EQ(ParsePrefetch::pendingCount(), pending + 1);
  rebuild(text, false, std::nullopt, true);
  // Back to the earlier count: the rebuild took the waiting parse instead of leaving it behind.
  EXPECT_EQ(ParsePrefetch::pendingCount(), pending);
  const DocumentParseState::Snapshot state = coordinator.parseState->snapshot();
  EXPECT_TRUE(state.valid);
  EXPECT_EQ(state.chars, text);
  EXPECT_EQ(state.tokens, coordinator.cachedParsedDocument->tokens);
}

// With the follow-up the application installs, the background parse comes
// with its tokens filed by kind: the rebuild takes that filing as its parse,
// whose lists equal those filed on the spot, and the first key's parse
// carries them on.
TEST_F(CoordinatorRebuildTest, LongDocumentTakesItsTokensFiledBesideTheBackgroundParse) {
  const QString text = rebuildCorpusText(120000);
  if (text.isEmpty()) GTEST_SKIP() << "no corpus";
  coordinator.setConfiguration(MarkdownEditorConfiguration::defaults());
  ParsePrefetch::setFollowUp(&parsedfiling::fileParse);
  ParsePrefetch::start(text, coordinator.configuration());
  // The follow-up is static, so it is cleared right after the start and does not carry over into
  // other tests.
  ParsePrefetch::setFollowUp({});
  rebuild(text, false, std::nullopt, true);
  const auto adopted = coordinator.cachedParsedDocument;
  ASSERT_TRUE(adopted);
  EXPECT_EQ(adopted->tokens, coordinator.parseState->snapshot().tokens);

  QString otherText;
  bool otherActive = false;
  // A second coordinator that parses the same text itself gives the lists to compare with.
  NativeTextViewCoordinator other{
      Binding<QString>::to(otherText), QStringLiteral("Body"), 14, Binding<bool>::to(otherActive), nullptr, nullptr};
  other.setConfiguration(MarkdownEditorConfiguration::defaults());
  const auto filed = other.parseDocument(text);
  EXPECT_EQ(adopted->tokens, filed->tokens);
  EXPECT_EQ(adopted->codeTokens, filed->codeTokens);
  EXPECT_EQ(adopted->wikiLinkTokens, filed->wikiLinkTokens);
  EXPECT_EQ(adopted->tableTokens, filed->tableTokens);
  EXPECT_EQ(adopted->highlightTokens, filed->highlightTokens);
  EXPECT_EQ(adopted->codeBlockTokensWithIndices.size(), filed->codeBlockTokensWithIndices.size());
  EXPECT_EQ(adopted->classified.codeBlock.size(), filed->classified.codeBlock.size());
  // Without code in the corpus the comparisons above could pass on empty lists.
  EXPECT_FALSE(adopted->codeTokens.isEmpty());

  const QString typed = QStringLiteral("`x` ") + text;
  // The edit gives the range of the new text and the change in length: four units typed at 0, so 0
  // with length 4, and 4 more units.
  const auto next = coordinator.parseDocument(typed, TextEdit{Range(0, 4), 4});
  // The other coordinator gets the same text with no edit to work from, so its lists check those
  // carried through the edit.
  const auto fresh = other.parseDocument(typed);
  EXPECT_EQ(next->codeTokens, fresh->codeTokens);
  EXPECT_EQ(next->tableTokens, fresh->tableTokens);
}

// A long note's counts are made beside its background parse (or, without
// that, started as the rebuild takes the parse), so that they can show with
// the text; they equal a count on the spot and no report need be due.
TEST_F(CoordinatorRebuildTest, LongDocumentIsCountedBesideTheParseItTakes) {
  const QString text = rebuildCorpusText(120000);
  if (text.isEmpty()) GTEST_SKIP() << "no corpus";
  // First with the companion that counts beside the parse, then without it, where the rebuild has
  // to start the count. The expected report is the same.
  for (const bool beside : {true, false}) {
    SCOPED_TRACE(beside);
    NativeTextView shown;
    QString hostText;
    bool active = false;
    NativeTextViewCoordinator editor{
        Binding<QString>::to(hostText), QStringLiteral("Body"), 14, Binding<bool>::to(active), nullptr, nullptr};
    editor.setTextView(&shown);
    std::vector<MarkdownTextStatistics> reports;
    editor.onStatisticsChange = [&](const MarkdownTextStatistics& stats) { reports.push_back(stats); };
    editor.setConfiguration(MarkdownEditorConfiguration::defaults());
    // The editor holds the plain text before the first rebuild.
    shown.setString(text);
    ParsePrefetch::setFollowUp(&parsedfiling::fileParse);
    if (beside) ParsePrefetch::setCompanion(&parsestatistics::countParse);
    ParsePrefetch::start(text, editor.configuration());
    ParsePrefetch::setFollowUp({});
    ParsePrefetch::setCompanion({});
    editor.rebuildDocument(text, &shown, false, false, std::nullopt, true);
    // The count may arrive on a later turn, so the test waits for the first report.
    ASSERT_TRUE(testwait::until([&] { return !reports.empty(); }));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_FALSE(reports[0].isSelection);
    EXPECT_GT(reports[0].words, 10000);
    EXPECT_EQ(reports[0], parsestatistics::countDocument(text, editor.cachedParsedDocument->tokens));
    ASSERT_TRUE(editor.documentStatisticsCache);
    // The cached count carries the version of the parse it was made from; a match shows that it
    // belongs to the text now held.
    EXPECT_EQ(editor.documentStatisticsCache->parseVersion, editor.cachedParsedDocument->version);
    // The report owed after the rebuild takes that count.
    editor.reportStatistics();
    testwait::turn();
    EXPECT_EQ(reports.size(), 1u);
    // Takes the view away from the coordinator while both are still alive, before the next round
    // makes new ones.
    editor.setTextView(nullptr);
  }
}

// A long note whose text was parsed before the rebuild (a width change as
// the view appears) and whose background parse is gone: the parse state
// still holds the shown text, so the first key is an incremental update.
TEST_F(CoordinatorRebuildTest, TextParsedBeforeTheRebuildLeavesTheParseStateReadyForTheFirstEdit) {
  const QString text = rebuildCorpusText(120000);
  if (text.isEmpty()) GTEST_SKIP() << "no corpus";
  coordinator.setConfiguration(MarkdownEditorConfiguration::defaults());
  // Parsed without a background parse having been started, so the rebuild can only go by what the
  // coordinator already holds.
  coordinator.parseDocument(text);
  rebuild(text, false, std::nullopt, true);
  const DocumentParseState::Snapshot state = coordinator.parseState->snapshot();
  EXPECT_TRUE(state.valid);
  EXPECT_EQ(state.chars, text);
  EXPECT_TRUE(state.tokens.table().isSharedWith(state.blocks.table()));

  // The key's parse, as the text change pipeline asks for it.
  const QString typed = text + u'x';
  // One unit typed at the end: the range starts at 120000 with length 1, and the text grows by 1.
  coordinator.parseDocument(typed, TextEdit{Range(text.size(), 1), 1});
  const DocumentParseState::Snapshot after = coordinator.parseState->snapshot();
  EXPECT_EQ(after.chars, typed);
  // The parse after the edit must equal the tokens made from the whole text from scratch.
  EXPECT_EQ(after.tokens, MarkdownTokenizer::tokens(typed, coordinator.cachedExtensionRegistry));
}

TEST_F(CoordinatorRebuildTest, TheSameTextIsNotSetAgainAndDoesNotMoveTheGeneration) {
  const QString text = QStringLiteral("# One\n\nBody\n");
  rebuild(text, false, std::nullopt, false);
  const quint64 generation = coordinator.parseGeneration;
  EXPECT_EQ(generation, 1u);
  EXPECT_EQ(view.string(), text);
  // The text is already shown, so the generation stays at 1; only the changed text below moves it
  // to 2.
  rebuild(text, false, std::nullopt, false);
  EXPECT_EQ(coordinator.parseGeneration, generation);
  rebuild(text + u'!', false, std::nullopt, false);
  EXPECT_EQ(coordinator.parseGeneration, generation + 1);
  EXPECT_EQ(coordinator.lastSyncedText, text + u'!');
}

TEST_F(CoordinatorRebuildTest, UndoHistorySurvivesOnlyTheSameTextInACompatibleMode) {
  const QString text = QStringLiteral("Plain text\n");
  coordinator.setDocumentId(QStringLiteral("a.md"));
  platform::UndoManager* manager = coordinator.undoManager(&view);
  QObject target;
  struct Case {
    // keeps and requiresSameMode are what the coordinator should show after the rebuild, not input
    // to it.
    const char* name;
    Snapshot snapshot;
    bool keeps;
    bool requiresSameMode;
  };
  // The rebuild runs in the default mode with the same text each time, so only the snapshot
  // decides. Where the history is kept, the flag follows the snapshot's last value. In the third
  // row that value is true but the history is dropped, and the flag comes out false for plain
  // text.
  const std::vector<Case> cases = {
      {"same text and mode", {text, text, false, true}, true, true},
      {"other mode, mode not required", {text, text, true, false}, true, false},
      {"other mode, mode required", {text, text, true, true}, false, false},
      {"other source", {QStringLiteral("Other\n"), text, false, false}, false, false},
      {"other display", {text, QStringLiteral("Other\n"), false, false}, false, false},
  };
  for (const Case& c : cases) {
    // Registers one empty action, so that canUndo() is true before the rebuild and a false
    // afterwards means the history was dropped.
    manager->beginUndoGrouping();
    manager->registerUndo(&target, [] {});
    manager->endUndoGrouping();
    rebuild(text, false, c.snapshot, false);
    EXPECT_EQ(manager->canUndo(), c.keeps) << c.name;
    EXPECT_EQ(coordinator.undoRequiresSameMode, c.requiresSameMode) << c.name;
    // A kept action must not be left for the next case, where it would hide a dropped one.
    manager->removeAllActions();
  }

  // Recomputed from the text: a link with an identifier needs the same mode.
  rebuild(QStringLiteral("See [[Note|n-1]]\n"), false, Snapshot{}, false);
  EXPECT_TRUE(coordinator.undoRequiresSameMode);
  // The identifier is left out of the shown text, so the source and the display differ here.
  EXPECT_EQ(view.string(), QStringLiteral("See [[Note]]\n"));
}

TEST_F(CoordinatorRebuildTest, SavedSelectionIsRestoredOnlyForTheSameText) {
  const QString text = QStringLiteral("First line\nSecond line\n");
  coordinator.setDocumentId(QStringLiteral("a.md"));
  // The saved selection is stored with the text it was made in, which is what the rebuild
  // compares. Range(12, 3) is "eco" in "Second".
  coordinator.documentSelections.insert(QStringLiteral("a.md"), {text, {Range(12, 3)}, platform::Affinity::downstream});
  rebuild(text, true, std::nullopt, false);
  EXPECT_EQ(view.selectedRange(), Range(12, 3));
  // The entry is used up by the restore.
  EXPECT_FALSE(coordinator.documentSelections.contains(QStringLiteral("a.md")));

  coordinator.documentSelections.insert(QStringLiteral("a.md"),
                                        {QStringLiteral("Old text\n"), {Range(4, 2)}, platform::Affinity::downstream});
  rebuild(text + u'x', true, std::nullopt, true);
  // The saved text differs from the rebuilt one, so the caret goes to the start instead of to a
  // place that meant something else.
  EXPECT_EQ(view.selectedRange(), Range(0, 0));
}

TEST_F(CoordinatorRebuildTest, RawSourceModeStylesNothingAndKeepsNoTokens) {
  MarkdownEditorConfiguration raw = MarkdownEditorConfiguration::defaults();
  raw.rawSourceMode = true;
  coordinator.setConfiguration(raw);
  // A leftover index from earlier styling, planted to show that the rebuild clears it.
  coordinator.activeTokenIndices = {0};
  const QString text = QStringLiteral("# Head\n\n```\ncode\n```\n[[A|id]]\n");
  rebuild(text, true, std::nullopt, true);
  // Raw mode shows the source as it is, so the link keeps its identifier.
  EXPECT_EQ(view.string(), text);
  EXPECT_TRUE(coordinator.activeTokenIndices.isEmpty());
  EXPECT_TRUE(coordinator.cachedCodeBlockTokens.empty());
  EXPECT_TRUE(coordinator.wikiLinkMetadata.isEmpty());
  EXPECT_TRUE(coordinator.undoRequiresSameMode);
  // Position 2 is the "H" of the heading, which has only the base attributes here.
  EXPECT_EQ(view.textStorage().attributesAt(2), base());
  // No parse was made for this text, so the parse state must not claim to hold one.
  EXPECT_FALSE(coordinator.parseState->snapshot().valid);
}

}  // namespace
}  // namespace nv
