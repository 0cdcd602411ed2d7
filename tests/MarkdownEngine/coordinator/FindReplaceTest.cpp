// SPDX-License-Identifier: GPL-3.0-or-later
// Find and replace over the visible text: matching across hidden markup,
// case and diacritics, the current index, highlights that leave the text and
// its undo alone, replacements of visible pieces as one undo step, the
// refresh after edits, and the bus requests.
#include <QStringList>

#include "MarkdownEngine/coordinator/FindText.h"
#include "Platform/layout/LayoutManager.h"
#include "Platform/runtime/NotificationCenter.h"
#include "Platform/runtime/UndoManager.h"
#include "Platform/text/TextStorage.h"
#include "tests/support/CoordinatorFixture.h"
#include "tests/support/EventLoopWait.h"

namespace nv {
namespace {

using platform::Range;

class FindReplaceTest : public test::CoordinatorViewTest {
 protected:
  // Drops whatever setting the text recorded, so a later canUndo() speaks only of what the test
  // itself did.
  void setText(const QString& text) {
    view.setString(text);
    view.undoManager()->removeAllActions();
  }
  // Reads the backgrounds from the layout manager's rendering attributes over the whole document,
  // not from the text storage. That is where a find is expected to draw, and it lets a test check
  // the drawing and the untouched text separately.
  std::vector<platform::RenderingAttributes::Entry> highlights() {
    return view.layoutManager().renderingAttributes().entries(platform::AttrKey::backgroundColor,
                                                              view.layoutManager().documentRange());
  }
};

TEST(FindTextTest, VisibleRunsMapBackToTheSource) {
  using FindText = NativeTextViewCoordinator::FindText;
  // The hidden ranges are the two pairs of asterisks, at 2 and at 6. What is left are three
  // visible runs: "ab" from source 0, "cd" from source 4 and "e" from source 8. In the joined text
  // they start at 0, 2 and 4, and the three lists stay parallel, one entry for each run.
  const FindText found = FindText::make(u"ab**cd**e", {Range(2, 2), Range(6, 2)});
  EXPECT_EQ(found.text, QStringLiteral("abcde"));
  EXPECT_EQ(found.visibleStarts, (std::vector<qsizetype>{0, 2, 4}));
  EXPECT_EQ(found.sourceStarts, (std::vector<qsizetype>{0, 4, 8}));
  EXPECT_EQ(found.lengths, (std::vector<qsizetype>{2, 2, 1}));
  // A source range is cut down to the visible runs it touches. Range(1, 7) ends before 8, so it
  // takes "b" from the first run, all of "cd", and nothing of "e".
  EXPECT_EQ(FindText::segmentsIntersecting(Range(1, 7), found.sourceStarts, found.lengths),
            (QList<Range>{Range(1, 1), Range(4, 2)}));
  // Source 2 and 3 hold only hidden asterisks, so no visible piece remains.
  EXPECT_EQ(FindText::segmentsIntersecting(Range(2, 2), found.sourceStarts, found.lengths), QList<Range>{});

  // A text that is hidden throughout still yields one run, of length zero, so the lists are not
  // empty even though the visible text is.
  const FindText hidden = FindText::make(u"**", {Range(0, 2)});
  EXPECT_EQ(hidden.lengths, std::vector<qsizetype>{0});
  EXPECT_TRUE(hidden.text.isEmpty());
}

TEST_F(FindReplaceTest, MatchesTheVisibleTextAsSourceRanges) {
  struct Case {
    QString text;
    QString query;
    QList<Range> expected;
  };
  // Expected ranges count source characters. "abcdef" is found as Range(0, 8) because the two
  // opening asterisks lie inside the match, while the closing pair after "def" stays outside.
  // Hidden markers and link destinations cannot be found, and an empty query matches nothing. The
  // last "cafe" is five long since its combining accent belongs to the match. Matches never
  // overlap: "aa" in "aaaaa" is found at 0 and 2, and the fifth letter is left over.
  const std::vector<Case> cases{
      {"abc**def** and more\n", "abcdef", {Range(0, 8)}},
      {"abc**def** and more\n", "c*d", {}},
      {"abc**def** and more\n", "", {}},
      {"see [link text](https://example.com/dest) now\n", "link", {Range(5, 4)}},
      {"see [link text](https://example.com/dest) now\n", "example", {}},
      {"# Title\n", "# T", {}},
      {"# Title\n", "Title", {Range(2, 5)}},
      {"Café, CAFE and cafe\u0301\n", "Cafe", {Range(0, 4), Range(6, 4), Range(15, 5)}},
      {"aaaaa", "aa", {Range(0, 2), Range(2, 2)}},
      {"![[holiday.png]]\n", "holiday", {Range(3, 7)}},
  };
  for (const Case& c : cases) {
    setText(c.text);
    EXPECT_EQ(coordinator.findMatches(c.query), c.expected) << c.text.toStdString() << " / " << c.query.toStdString();
  }
}

// A query typed letter by letter looks again only where the shorter one
// matched; each step must find what a search from scratch finds, also where
// the shorter query overlaps itself and so skipped places.
TEST_F(FindReplaceTest, AQueryTypedLetterByLetterFindsWhatAFreshSearchFinds) {
  struct Case {
    QString text;
    QString query;
  };
  // In "aaab", the query "aa" matches at 0 and so skips the overlapping place at 1, yet "aab"
  // begins exactly there. Looking only at the earlier match starts would lose it.
  const std::vector<Case> cases{
      {"aaab aab ab\n", "aab"},
      {"abab abab aba\nababa\n", "ababa"},
      {"Café, CAFE and cafe\u0301 caf\u00e9s\n", "cafes"},
      {"the **theme** then th\ne there\n", "there"},
      {"xyzxyz xyz\nx yz\n", "xyzx"},
  };
  for (const Case& c : cases) {
    setText(c.text);
    for (qsizetype typed = 1; typed <= c.query.size(); ++typed) {
      const QString query = c.query.left(typed);
      // This call can build on the matches of the query that was one letter shorter, left by the
      // previous round.
      const QList<Range> narrowed = coordinator.findMatches(query);
      // Clearing takes away the matches to narrow from, so the next call has to search the whole
      // text. Its result is then the starting point for the next, longer query.
      coordinator.clearFindMatches();
      EXPECT_EQ(narrowed, coordinator.findMatches(query)) << c.text.toStdString() << " / " << query.toStdString();
    }
    // The next case has another text and must not start from these matches.
    coordinator.clearFindMatches();
  }
}

TEST_F(FindReplaceTest, FindTextIsRebuiltOnlyForNewContent) {
  setText("one **two**");
  const auto first = coordinator.findText(view.string());
  // Asking again with unchanged content gives back the same result.
  EXPECT_EQ(coordinator.findText(view.string()), first);
  const quint64 generation = coordinator.parseGeneration;
  // Same length, other content: parsed again, not taken from the old parse.
  view.setString("one *two**");
  const auto second = coordinator.findText(view.string());
  EXPECT_NE(second, first);
  EXPECT_GT(coordinator.parseGeneration, generation);
  // One asterisk on each side forms the emphasis and is hidden. The surplus closing asterisk is
  // ordinary text, so it stays visible and can be searched.
  EXPECT_EQ(second->text, QStringLiteral("one two*"));
}

TEST_F(FindReplaceTest, CurrentIndexWrapsOrFollowsTheSelection) {
  setText("x. x. x. x. x.");
  // The matches start at 0, 3, 6, 9 and 12. An index outside the count wraps around: -1 becomes
  // the last one, 4, and 7 becomes 7 - 5 = 2.
  EXPECT_EQ(coordinator.performFind("x", -1), std::make_pair(5, 4));
  EXPECT_EQ(coordinator.performFind("x", 7), std::make_pair(5, 2));
  view.setSelectedRange(Range(4, 0));
  // Without an index the search takes the first match at or after the selection: from 4 that is
  // the one at 6, index 2. From 14 there is none left, so the next call below starts over at index
  // 0.
  EXPECT_EQ(coordinator.performFind("x", std::nullopt), std::make_pair(5, 2));
  view.setSelectedRange(Range(14, 0));
  EXPECT_EQ(coordinator.performFind("x", std::nullopt), std::make_pair(5, 0));
  EXPECT_EQ(coordinator.lastFindQuery, QStringLiteral("x"));
  // The selection stays where it was.
  EXPECT_EQ(view.selectedRange(), Range(14, 0));

  // An empty query ends the search: it reports no matches and also forgets the last query.
  EXPECT_EQ(coordinator.performFind("", 0), std::make_pair(0, 0));
  EXPECT_FALSE(coordinator.lastFindQuery);
}

TEST_F(FindReplaceTest, FindFromLineStartsAtThatLine) {
  setText("x one\ntwo x\nthree\nx four x");
  EXPECT_EQ(coordinator.performFindFromLine("x", 0), std::make_pair(4, 0));
  EXPECT_EQ(coordinator.performFindFromLine("x", 1), std::make_pair(4, 1));
  EXPECT_EQ(coordinator.performFindFromLine("x", 2), std::make_pair(4, 2));
  // Past the last line: the last line.
  EXPECT_EQ(coordinator.performFindFromLine("x", 40), std::make_pair(4, 2));
  // The last line begins at 18 and "four" at 20, so a line number far too large still finds it.
  EXPECT_EQ(coordinator.performFindFromLine("four", 40), std::make_pair(1, 0));
}

TEST_F(FindReplaceTest, HighlightsLeaveTextAndUndoAlone) {
  MarkdownEditorConfiguration configuration = MarkdownEditorConfiguration::defaults();
  configuration.theme.findMatchHighlight = platform::Color::srgb(1, 1, 0);
  configuration.theme.findCurrentMatchHighlight = platform::Color::srgb(1, 0.5, 0);
  // This opacity applies to the ordinary matches only. The current match keeps the opacity of its
  // own colour, as the checks on the drawn colours show.
  configuration.markers.findMatchHighlightAlpha = 0.4;
  coordinator.setConfiguration(configuration);
  setText("cat, cat and **cat**");
  // Counted before the search so that a highlight written into the text storage would show up as a
  // difference.
  const int before = writes;
  coordinator.performFind("cat", 1);
  const auto drawn = highlights();
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn[0].range, Range(0, 3));
  EXPECT_EQ(drawn[0].value.value<platform::Color>(), platform::Color::srgb(1, 1, 0, 0.4));
  EXPECT_EQ(drawn[1].value.value<platform::Color>(), platform::Color::srgb(1, 0.5, 0));
  // The third match sits inside the bold markers. Only the three letters from 15 are drawn, not
  // the asterisks around them.
  EXPECT_EQ(drawn[2].range, Range(15, 3));
  EXPECT_EQ(writes, before);
  EXPECT_FALSE(view.undoManager()->canUndo());
  EXPECT_TRUE(coordinator.hasFindHighlights);

  // A new search replaces the old highlights; a match past the end of a
  // changed text is not drawn.
  coordinator.showFindHighlights({Range(0, 3), Range(18, 5)}, 0, false);
  // The text is 20 characters long. Range(18, 5) starts inside it but would end at 23, so it is
  // left out whole rather than cut short.
  EXPECT_EQ(highlights().size(), 1u);
  coordinator.clearFindMatches();
  EXPECT_TRUE(highlights().empty());
  // Clearing removes the matches and their drawing but keeps the query, unlike a search for an
  // empty string.
  EXPECT_EQ(coordinator.lastFindQuery, QStringLiteral("cat"));
}

TEST_F(FindReplaceTest, ReplaceChangesOnlyVisibleCharactersInOneUndoStep) {
  setText("abc**def** and more");
  EXPECT_EQ(coordinator.performFind("abcdef", std::nullopt), std::make_pair(1, 0));
  // The match covers two visible pieces, "abc" and "def". The whole replacement goes into the
  // first and the second is emptied, so the four asterisks survive side by side. The text is then
  // searched again, which finds nothing: (0, 0).
  EXPECT_EQ(coordinator.replaceMatch("abcdef", "xyz", 0), std::make_pair(0, 0));
  EXPECT_EQ(view.string(), QStringLiteral("xyz**** and more"));
  EXPECT_EQ(view.undoManager()->undoActionName(), QStringLiteral("Replace"));
  view.undoManager()->undo();
  EXPECT_EQ(view.string(), QStringLiteral("abc**def** and more"));
  // A single undo brought back both pieces, so they were recorded as one step.
  EXPECT_FALSE(view.undoManager()->canUndo());
}

TEST_F(FindReplaceTest, ReplaceClampsTheIndexAndFindsAgain) {
  setText("one, one, one");
  // No search has to come first, since replaceMatch() finds the matches itself. Index 10 is
  // clamped, not wrapped, to the third match. Two matches remain afterwards, so the returned index
  // is clamped again, from 2 to 1.
  EXPECT_EQ(coordinator.replaceMatch("one", "two", 10), std::make_pair(2, 1));
  EXPECT_EQ(view.string(), QStringLiteral("one, one, two"));
  EXPECT_EQ(coordinator.lastFindMatches, (QList<Range>{Range(0, 3), Range(5, 3)}));
  // A negative index is clamped to the first match. "ONE" still matches "one" without regard to
  // case, so the count stays at 2, and the index stays on the replaced word instead of moving on.
  EXPECT_EQ(coordinator.replaceMatch("one", "ONE", -3), std::make_pair(2, 0));
  EXPECT_EQ(view.string(), QStringLiteral("ONE, one, two"));
  // A query without matches changes no text, and it also empties the stored matches of the earlier
  // query.
  EXPECT_EQ(coordinator.replaceMatch("zzz", "a", 0), std::make_pair(0, 0));
  EXPECT_TRUE(coordinator.lastFindMatches.isEmpty());
}

TEST_F(FindReplaceTest, ReplaceAllIsUndoneInOneStep) {
  setText("Café *cafe* and CAFE\u0301s");
  // The first number counts the replacements made. The combining accent in the last word goes away
  // with its match, while the "s" after it stays, which gives "teas".
  EXPECT_EQ(coordinator.replaceAllMatches("cafe", "tea"), std::make_pair(3, 0));
  EXPECT_EQ(view.string(), QStringLiteral("tea *tea* and teas"));
  EXPECT_EQ(view.undoManager()->undoActionName(), QStringLiteral("Replace All"));
  view.undoManager()->undo();
  EXPECT_EQ(view.string(), QStringLiteral("Café *cafe* and CAFE\u0301s"));
  EXPECT_FALSE(view.undoManager()->canUndo());
}

TEST_F(FindReplaceTest, ReadOnlyOrStaleReplacementsChangeNothing) {
  setText("cat and cat");
  view.setEditable(false);
  // A read-only view answers like a search without matches, although "cat" occurs twice.
  EXPECT_EQ(coordinator.replaceAllMatches("cat", "dog"), std::make_pair(0, 0));
  EXPECT_EQ(coordinator.replaceMatch("cat", "dog", 0), std::make_pair(0, 0));
  EXPECT_EQ(view.string(), QStringLiteral("cat and cat"));
  view.setEditable(true);
  // Ranges found in a longer text are no longer there.
  EXPECT_FALSE(coordinator.applyReplacements({Range(20, 3)}, "dog", "Replace"));
  EXPECT_EQ(view.string(), QStringLiteral("cat and cat"));

  // The matches are set by hand to imitate a text that has shrunk since the search. The current
  // one, at 30, lies beyond the 11 characters, so finishing leaves the selection where it is. With
  // a match that fits, the same call selects it.
  coordinator.lastFindMatches = {Range(0, 3), Range(30, 3)};
  coordinator.finishFind(1, false);
  EXPECT_EQ(view.selectedRange(), Range(0, 0));
  coordinator.lastFindMatches = {Range(0, 3), Range(8, 3)};
  coordinator.finishFind(1, false);
  EXPECT_EQ(view.selectedRange(), Range(8, 3));
  EXPECT_FALSE(coordinator.lastFindQuery);
}

TEST_F(FindReplaceTest, RefreshKeepsTheIndexWithinTheNewCount) {
  std::vector<std::pair<int, int>> reports;
  coordinator.onFindResultsChange = [&](int count, int index) { reports.emplace_back(count, index); };
  // With no search active there is nothing to refresh, so the callback stays silent.
  coordinator.refreshFind();
  EXPECT_TRUE(reports.empty());
  setText("a1 a2 a3");
  coordinator.performFind("a", 2);
  // Removes "a2 a3" through the storage, which leaves "a1 " with one match. The index was 2 and
  // has to drop to 0, the only valid one. The single report also shows that performFind() above
  // did not report through this callback.
  view.textStorage().replaceCharacters(Range(3, 5), QString());
  coordinator.refreshFind();
  EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{1, 0}}));
  EXPECT_EQ(coordinator.lastFindIndex, 0);
  EXPECT_EQ(highlights().size(), 1u);
}

TEST_F(FindReplaceTest, BusRequestsAnswerWithTheCount) {
  MarkdownEditorConfiguration configuration = MarkdownEditorConfiguration::defaults();
  MarkdownEditorBus& bus = configuration.services.bus;
  // The names must be in the configuration before installObservers() runs, because it is these
  // names that the requests below are posted under.
  bus.findQuery = "test.findQuery";
  bus.findResults = "test.findResults";
  bus.replaceAll = "test.replaceAll";
  bus.replaceCurrent = "test.replaceCurrent";
  bus.findScrollToRange = "test.findScrollToRange";
  coordinator.setConfiguration(configuration);
  coordinator.installObservers();
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  std::vector<QVariant> counts;
  const auto token = center.addObserver("test.findResults", nullptr, [&](const platform::Notification& n) {
    counts.push_back(n.userInfo.value("count"));
  });
  setText("dot dot dot");

  // No window: the query is ignored.
  center.post("test.findQuery", nullptr, {{"query", "dot"}});
  EXPECT_TRUE(counts.empty());
  view.show();
  // A query that is a number, or a post without any user info, is ignored even though the view is
  // now shown.
  center.post("test.findQuery", nullptr, {{"query", 12}});
  center.post("test.findQuery");
  EXPECT_TRUE(counts.empty());
  center.post("test.findQuery", nullptr, {{"query", "dot"}, {"currentIndex", 1}});
  EXPECT_EQ(counts, std::vector<QVariant>{3});
  EXPECT_EQ(coordinator.lastFindIndex, 1);

  // Each range travels as a list of location and length. The request replaces the three highlights
  // with its own single one, and it posts no count.
  center.post("test.findScrollToRange", nullptr,
              {{"currentIndex", 0}, {"allRanges", QVariantList{QVariantList{4, 3}}}});
  EXPECT_EQ(highlights().size(), 1u);

  // Replaces the first "dot" only and answers with the two that are left.
  center.post("test.replaceCurrent", nullptr, {{"query", "dot"}, {"replacement", "pin"}});
  center.post("test.replaceAll", nullptr, {{"query", "dot"}, {"replacement", "dots"}});
  EXPECT_EQ(view.string(), QStringLiteral("pin dots dots"));
  // Replace All answers the matches left: "dots" holds "dot".
  EXPECT_EQ(counts, (std::vector<QVariant>{3, 2, 2}));
  // The center is shared and the observer refers to a local of this test, so it must be gone
  // before the test returns.
  center.removeObserver(token);
  view.hide();
}

class FindReplaceWriteBackTest : public test::DelegatedCoordinatorViewTest {
 protected:
  // Gives the host and the document the same stored text, so any later difference in hostText
  // comes from a write back. The initial formatting is marked as done by hand.
  void show(const QString& stored) {
    hostText = stored;
    coordinator.rebuildDocument(stored, &view, true, false, std::nullopt, false);
    coordinator.didInitialFormatting = true;
  }
  // The write to the host is deferred, so hostText may be read only after this wait. A timeout
  // fails the test, but the assertion leaves only this helper, not the test that called it.
  void settle() {
    ASSERT_TRUE(testwait::until([&] { return !coordinator.pendingBindingWrite; }));
  }
};

// Several ranges change in one text change: the host receives the whole
// stored text, links with their identifiers included, never one range's
// splice of it; undoing restores the exact earlier text.
TEST_F(FindReplaceWriteBackTest, ReplaceAllWritesTheWholeStoredTextBack) {
  const QString stored =
      QStringLiteral("[[Other|id-1]] and more\n\nsecond item\n\n- first item\n- second item\n- third item\n");
  show(stored);
  // The four matches are the paragraph and two neighbouring list lines as well as the third, so
  // the changes are spread over several blocks.
  EXPECT_EQ(coordinator.replaceAllMatches("item", "entry").first, 4);
  settle();
  EXPECT_EQ(hostText, QStringLiteral(
                          "[[Other|id-1]] and more\n\nsecond entry\n\n- first entry\n- second entry\n- third entry\n"));
  view.undoManager()->undo();
  settle();
  EXPECT_EQ(hostText, stored);
  view.undoManager()->redo();
  settle();
  // After undo and redo, the coordinator's record of what it last synced must still agree with
  // what the host holds.
  EXPECT_EQ(coordinator.lastSyncedText, hostText);
  EXPECT_TRUE(hostText.contains(QStringLiteral("third entry\n")));
}

}  // namespace
}  // namespace nv
