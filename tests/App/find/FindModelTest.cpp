// SPDX-License-Identifier: GPL-3.0-or-later
// The find model over an editor stand-in that records every call: the
// delayed search while typing, stepping, the guard of replacements, closing,
// binding and the results the editor reports.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "App/find/FindModel.h"
#include "Platform/runtime/Scheduler.h"
#include "tests/App/find/RecordingFindProxy.h"
#include "tests/support/EventLoopWait.h"

namespace nv {
namespace {

using nv::testing::RecordingFindProxy;

// Drives a FindModel over a recording proxy whose text, selection and document the tests set
// directly. Each request leaves a line in `proxy.calls`, such as "find cat -", where the last part
// is the match index asked for and "-" means none, so the search starts from the selection. Typed
// queries go through the scheduler, so the tests wait with showFound() or searchRuns() before they
// read a result. The model asks `searchable` through a callback, which lets a test switch it off
// midway.
class FindModelTest : public ::testing::Test {
 protected:
  // Shown with a fresh result for `query`, the calls so far dropped.
  void showFound(const QString& query) {
    // `query` should differ from the model's current one: setting an equal query changes nothing
    // and schedules nothing.
    model.show(false);
    model.setQuery(query);
    ASSERT_TRUE(testwait::until([&] { return !model.needsSearch(); }));
    proxy.calls.clear();
  }
  // Waits for a scheduled search to run. With none scheduled it returns at once, so a caller that
  // needs one checks pendingSearch() first or has just set a new query.
  bool searchRuns() {
    return testwait::until([&] { return !model.pendingSearch(); });
  }

  // The matches of "cat" start at offsets 0, 8 and 20. The third line has none, so line numbers
  // and match indexes part ways after it.
  RecordingFindProxy proxy{QStringLiteral("cat one\ncat two\ndog\ncat three\n")};
  bool searchable = true;
  // Captures the fixture and reads `searchable` anew on each question, so it needs no rebinding
  // when a test changes the flag.
  FindModel model{proxy, [this] { return searchable; }};
};

TEST_F(FindModelTest, TypingSearchesOnceAfterThePauseForTheWholeQuery) {
  model.show(false);
  EXPECT_TRUE(model.isVisible());
  // A counter rather than a flag, so that repeated requests can each be noticed.
  EXPECT_EQ(model.focusRequest(), 1);
  EXPECT_TRUE(proxy.calls.isEmpty()) << "an empty query is not searched";

  int countChanges = 0;
  // Connected after show() and before typing, so it counts what the three queries and their one
  // search do to the count.
  QObject::connect(&model, &platform::ObservableObject::didChange, [&](const QString& property) {
    if (property == QStringLiteral("count")) ++countChanges;
  });
  model.setQuery(QStringLiteral("c"));
  model.setQuery(QStringLiteral("ca"));
  model.setQuery(QStringLiteral("cat"));
  EXPECT_TRUE(model.needsSearch());
  EXPECT_TRUE(model.pendingSearch());
  EXPECT_TRUE(platform::Scheduler::instance().isPending(&model, QStringLiteral("find")));
  EXPECT_EQ(platform::Scheduler::instance().pendingDelay(&model, QStringLiteral("find")), 0.080);
  EXPECT_TRUE(proxy.calls.isEmpty());

  ASSERT_TRUE(searchRuns());
  // One call for three changes: every new query replaces the scheduled search of the one before.
  EXPECT_EQ(proxy.calls, QStringList{QStringLiteral("find cat -")});
  EXPECT_FALSE(model.needsSearch());
  EXPECT_EQ(model.count(), 3);
  EXPECT_EQ(model.index(), 0);
  EXPECT_EQ(model.matchedDocumentID(), QStringLiteral("doc-1"));
  // The model keeps the text and document its result was made from. Replacing later compares them
  // with the current ones.
  EXPECT_EQ(model.matchedText(), proxy.source);
  EXPECT_EQ(countChanges, 1) << "0 stays 0 while typing; one change for the result";

  // The same query again is no change.
  model.setQuery(QStringLiteral("cat"));
  EXPECT_FALSE(model.pendingSearch());

  // Clearing drops the result at once and searches the empty text later.
  model.setQuery(QString());
  EXPECT_EQ(model.count(), 0);
  EXPECT_EQ(model.index(), 0);
  EXPECT_EQ(model.matchedText(), std::nullopt);
  EXPECT_TRUE(model.needsSearch());
  ASSERT_TRUE(searchRuns());
  // The two spaces enclose the empty query. Unlike show(), which skips an empty query, a cleared
  // one is still handed to the proxy.
  EXPECT_EQ(proxy.calls.last(), QStringLiteral("find  -"));
  EXPECT_EQ(model.count(), 0);
}

TEST_F(FindModelTest, AQueryChangedWhileTheBarIsClosedIsNotDue) {
  // With the bar closed the query is merely remembered, neither due nor scheduled.
  model.setQuery(QStringLiteral("cat"));
  EXPECT_FALSE(model.needsSearch());
  EXPECT_FALSE(model.pendingSearch());
  // Opening searches it at once.
  model.show(false);
  // No wait stands between show() and this check, so the search has to run inside the call and not
  // after the typing pause.
  EXPECT_EQ(proxy.calls, QStringList{QStringLiteral("find cat -")});
  EXPECT_EQ(model.count(), 3);
}

TEST_F(FindModelTest, SteppingWrapsAroundAndADueSearchSearchesInsteadOfStepping) {
  // Offset 10 lies past the second match at 8, so the next one is at 20, index 2.
  proxy.selectionStart = 10;  // inside the second line
  showFound(QStringLiteral("cat"));
  EXPECT_EQ(model.index(), 2) << "the first match at or after the selection";

  model.findNext();
  EXPECT_EQ(model.index(), 0);
  model.findPrevious();
  EXPECT_EQ(model.index(), 2);
  model.findPrevious();
  EXPECT_EQ(model.index(), 1);
  // The step is passed on without wrapping: from index 2 the model asks for 3 and ends at 0, from
  // 0 it asks for -1 and ends at 2, and from 2 it asks for a plain 1.
  EXPECT_EQ(proxy.takeCalls(),
            (QStringList{QStringLiteral("find cat 3"), QStringLiteral("find cat -1"), QStringLiteral("find cat 1")}));

  // Due: search from the selection, no step.
  model.setQuery(QStringLiteral("ca"));
  // A due search has no current match to step from, so findNext() runs it now and takes it off the
  // schedule. The selection still lies at 10, which gives index 2 and not the 0 a step would give.
  model.findNext();
  EXPECT_EQ(proxy.takeCalls(), QStringList{QStringLiteral("find ca -")});
  EXPECT_EQ(model.index(), 2);
  EXPECT_FALSE(model.pendingSearch());
  EXPECT_FALSE(model.needsSearch());

  // Without matches, stepping asks from the selection too.
  model.setQuery(QStringLiteral("zebra"));
  ASSERT_TRUE(searchRuns());
  proxy.calls.clear();
  // With a count of 0 there is no index to count down from, so the call carries "-" in place of a
  // number.
  model.findPrevious();
  EXPECT_EQ(proxy.takeCalls(), QStringList{QStringLiteral("find zebra -")});
}

TEST_F(FindModelTest, FindNextWithAnEmptyQueryOnlyOpensTheBarAndAsksForFocus) {
  // There is nothing to search for, so the call serves to bring the user to the query field. A
  // second call on the open bar still asks for focus.
  model.findNext();
  EXPECT_TRUE(model.isVisible());
  EXPECT_EQ(model.focusRequest(), 1);
  model.findPrevious();
  EXPECT_EQ(model.focusRequest(), 2);
  EXPECT_TRUE(proxy.calls.isEmpty());
  EXPECT_FALSE(model.showsReplace());
}

TEST_F(FindModelTest, UseSelectionForFindNeedsASelection) {
  // No selection and an empty one are different values of the optional, and both must leave the
  // bar, the query and the focus untouched.
  for (const std::optional<QString>& none : {std::optional<QString>(), std::optional<QString>(QString())}) {
    proxy.selection = none;
    model.useSelectionForFind();
    EXPECT_FALSE(model.isVisible());
    EXPECT_TRUE(model.query().isEmpty());
    EXPECT_EQ(model.focusRequest(), 0);
  }
  EXPECT_TRUE(proxy.calls.isEmpty());

  proxy.selection = QStringLiteral("dog");
  model.useSelectionForFind();
  EXPECT_TRUE(model.isVisible());
  EXPECT_EQ(model.query(), QStringLiteral("dog"));
  EXPECT_EQ(model.focusRequest(), 1);
  // Taking over the selection changes the query, which would normally schedule a search. The one
  // call here and the empty schedule below show that it is not searched twice.
  EXPECT_EQ(proxy.calls, QStringList{QStringLiteral("find dog -")}) << "searched at once, not again later";
  EXPECT_FALSE(model.pendingSearch());
  EXPECT_EQ(model.count(), 1);
}

TEST_F(FindModelTest, TheEditorsRecountsApplyOnlyToAFreshShownActiveModel) {
  // The pair is the count and then the index, and 7 matches cannot come from this text, so a count
  // of 7 can be traced to the recount.
  proxy.recount({7, 3});
  EXPECT_EQ(model.count(), 0) << "never bound: no callback";

  // Binding hooks the model up to the proxy's recounts. The second argument says whether the model
  // is active.
  model.bind([] { return true; }, true);
  proxy.recount({7, 3});
  EXPECT_EQ(model.count(), 0) << "the bar is hidden";

  showFound(QStringLiteral("cat"));
  proxy.recount({7, 3});
  EXPECT_EQ(model.count(), 7);
  EXPECT_EQ(model.index(), 3);

  // The new query drops the result, and a recount arriving now would belong to the old query, so
  // the count stays 0 until the search runs.
  model.setQuery(QStringLiteral("ca"));
  proxy.recount({5, 1});
  EXPECT_EQ(model.count(), 0) << "a search is due";
  ASSERT_TRUE(searchRuns());

  // Binding again as inactive keeps the result of "ca", 3 matches, but shuts out later recounts.
  model.bind([] { return true; }, false);
  proxy.recount({5, 1});
  EXPECT_EQ(model.count(), 3) << "inactive";
}

TEST_F(FindModelTest, AnInactiveModelKeepsItsDueSearchUntilBoundActive) {
  model.bind([this] { return searchable; }, true);
  model.show(false);
  model.setQuery(QStringLiteral("cat"));
  ASSERT_TRUE(model.pendingSearch());
  // Going inactive takes the search off the schedule but leaves it due, so it is not lost.
  model.bind([] { return true; }, false);
  EXPECT_FALSE(model.pendingSearch());
  EXPECT_FALSE(platform::Scheduler::instance().isPending(&model, QStringLiteral("find")));
  EXPECT_TRUE(model.needsSearch());

  // Nothing acts meanwhile.
  model.findNext();
  model.show(true);
  // show(true) would have turned the replace row on, so this proves that the call was ignored.
  EXPECT_FALSE(model.showsReplace());
  EXPECT_TRUE(proxy.calls.isEmpty());

  model.bind([] { return true; }, true);
  // Becoming active schedules the search again instead of running it inside bind().
  EXPECT_TRUE(model.pendingSearch());
  ASSERT_TRUE(searchRuns());
  EXPECT_EQ(proxy.calls, QStringList{QStringLiteral("find cat -")});
  EXPECT_EQ(model.count(), 3);
}

TEST_F(FindModelTest, AnUnusableModelDoesNothing) {
  model.show(true);
  model.setQuery(QStringLiteral("cat"));
  ASSERT_TRUE(searchRuns());
  // A replacement, a selection and a fresh result are all in place, so each operation below would
  // have something to do. Its silence can then come from `searchable` alone.
  model.setReplacement(QStringLiteral("cow"));
  proxy.selection = QStringLiteral("dog");
  proxy.calls.clear();
  searchable = false;
  // Table of the operations that must be ignored. The name goes into the failure trace.
  const struct {
    const char* name;
    std::function<void()> operation;
  } operations[] = {
      {"show", [&] { model.show(false); }},
      {"findNext", [&] { model.findNext(); }},
      {"findPrevious", [&] { model.findPrevious(); }},
      {"useSelectionForFind", [&] { model.useSelectionForFind(); }},
      {"replace", [&] { model.replace(); }},
      {"replaceAll", [&] { model.replaceAll(); }},
      {"endFind", [&] { model.endFind(true, true); }},
      {"find fromLine", [&] { model.find(QStringLiteral("dog"), 2); }},
      {"refresh", [&] { model.refresh(); }},
  };
  for (const auto& [name, operation] : operations) {
    SCOPED_TRACE(name);
    operation();
    EXPECT_TRUE(proxy.calls.isEmpty());
    // Still visible after endFind too, and the focus counter keeps the 1 from the first show().
    EXPECT_TRUE(model.isVisible());
    EXPECT_EQ(model.count(), 3);
    EXPECT_EQ(model.focusRequest(), 1);
  }
  // A query typed meanwhile drops the result and stays due.
  model.setQuery(QStringLiteral("ca"));
  EXPECT_EQ(model.count(), 0);
  EXPECT_TRUE(model.needsSearch());
  EXPECT_FALSE(model.pendingSearch());
}

TEST_F(FindModelTest, ReplacesTheCurrentMatchAndReplaceAllMakesTheFirstCurrent) {
  model.show(true);
  EXPECT_TRUE(model.showsReplace());
  // Calls show(false), which leaves the replace row opened above as it is.
  showFound(QStringLiteral("cat"));
  model.setReplacement(QStringLiteral("cow"));
  // Moves from index 0 to 1, so the replacement below has to hit the second match and not just the
  // first.
  model.findNext();
  proxy.calls.clear();

  model.replace();
  EXPECT_EQ(proxy.takeCalls(), QStringList{QStringLiteral("replace cat cow 1")});
  EXPECT_EQ(proxy.source, QStringLiteral("cat one\ncow two\ndog\ncat three\n"));
  EXPECT_EQ(model.count(), 2);
  // With the second match gone, index 1 now names the match in the last line, so replace() moves
  // on without a step.
  EXPECT_EQ(model.index(), 1);
  EXPECT_EQ(model.matchedText(), proxy.source) << "the new text is the matched one";

  // A replacement containing the query leaves new matches.
  model.setReplacement(QStringLiteral("cats"));
  model.replaceAll();
  // After replacing, the model searches with index 0 instead of "-", so the first match becomes
  // current wherever the selection is.
  EXPECT_EQ(proxy.takeCalls(), (QStringList{QStringLiteral("replaceAll cat cats"), QStringLiteral("find cat 0")}));
  EXPECT_EQ(model.count(), 2);
  EXPECT_EQ(model.index(), 0);
}

TEST_F(FindModelTest, AStaleResultIsSearchedAgainInsteadOfReplaced) {
  model.show(true);
  model.setReplacement(QStringLiteral("x"));
  // Each case spoils the result in one way by changing the proxy's fields directly, so the model
  // has to notice by comparing when it is asked to replace.
  struct Case {
    const char* name;
    std::function<void()> makeStale;
  };
  const Case cases[] = {
      {"an edit since the count", [&] { proxy.source.append(QStringLiteral("cat four\n")); }},
      {"another document", [&] { proxy.documentID = QStringLiteral("doc-2"); }},
      {"no document any more", [&] { proxy.documentID.reset(); }},
      // "é" composed in the text the count saw, decomposed now.
      {"an equivalent text only",
       [&] { proxy.source.replace(QStringLiteral("caf\u00e9"), QStringLiteral("cafe\u0301")); }},
  };
  const std::function<void()> replacements[] = {[&] { model.replace(); }, [&] { model.replaceAll(); }};
  for (const Case& c : cases) {
    for (const std::function<void()>& replace : replacements) {
      SCOPED_TRACE(c.name);
      proxy.source = QStringLiteral("cat caf\u00e9\ncat\n");
      proxy.documentID = QStringLiteral("doc-1");
      // The query is still "cat" from the round before, and setting it again would change nothing.
      // Emptying it first forces a new search of the reset text.
      model.setQuery(QString());
      showFound(QStringLiteral("cat"));
      c.makeStale();
      const QString stale = proxy.source;
      replace();
      // A single search and no replacement: the stale call may refresh the result but must not
      // touch the text.
      EXPECT_EQ(proxy.takeCalls(), QStringList{QStringLiteral("find cat -")});
      EXPECT_EQ(proxy.source, stale);
      EXPECT_EQ(model.matchedText(), stale);
      // Holds for the missing document as well: the model then remembers that there was none, and
      // the next call finds nothing changed.
      EXPECT_EQ(model.matchedDocumentID(), proxy.documentID);
      // Searched again: the next one replaces.
      replace();
      // Fits "replace" and "replaceAll" alike. value(0) yields an empty string for an empty list,
      // so a missing call fails the check instead of crashing.
      EXPECT_TRUE(proxy.takeCalls().value(0).startsWith(QStringLiteral("replace"))) << "cat x";
      EXPECT_NE(proxy.source, stale);
    }
  }
}

TEST_F(FindModelTest, ReplacingNeedsAShownFreshResultWithMatches) {
  model.setReplacement(QStringLiteral("x"));
  model.replace();  // closed
  model.show(true);
  model.replaceAll();  // no query
  model.setQuery(QStringLiteral("zebra"));
  model.replace();  // due
  ASSERT_TRUE(searchRuns());
  model.replaceAll();  // no matches
  // One search for the whole sequence, and no call that starts with "replace".
  EXPECT_EQ(proxy.calls, QStringList{QStringLiteral("find zebra -")});
}

TEST_F(FindModelTest, EndFindSelectsOnlyAFreshMatchAndKeepsTheQueryForTheNextShow) {
  model.show(true);
  showFound(QStringLiteral("cat"));
  model.findNext();
  proxy.calls.clear();

  model.endFind(true, true);
  // The first number is the index of the match to select, the second the focus flag.
  EXPECT_EQ(proxy.takeCalls(), QStringList{QStringLiteral("endFind 1 1")});
  EXPECT_FALSE(model.isVisible());
  EXPECT_EQ(model.count(), 0);
  EXPECT_EQ(model.index(), 0);
  // Closing drops the result but keeps the query, which is what lets the next show() search at
  // once.
  EXPECT_EQ(model.query(), QStringLiteral("cat"));
  EXPECT_TRUE(model.showsReplace());

  // Reopening searches the remembered query at once; show(false) keeps the replace row.
  model.show(false);
  EXPECT_TRUE(model.showsReplace());
  EXPECT_EQ(proxy.takeCalls(), QStringList{QStringLiteral("find cat -")});
  EXPECT_EQ(model.count(), 3);

  // Due: nothing selected, and the pending search goes.
  model.setQuery(QStringLiteral("ca"));
  model.endFind(true, false);
  // The new query has no result yet, so there is no match to select and "-" is sent, although
  // selecting was asked for.
  EXPECT_EQ(proxy.takeCalls(), QStringList{QStringLiteral("endFind - 0")});
  EXPECT_FALSE(model.pendingSearch());
  EXPECT_FALSE(model.needsSearch());

  // Asked not to select.
  model.show(false);
  proxy.calls.clear();
  model.endFind(false, true);
  // The result is fresh this time, so the "-" comes from the first argument alone.
  EXPECT_EQ(proxy.takeCalls(), QStringList{QStringLiteral("endFind - 1")});
}

TEST_F(FindModelTest, FindFromALineOpensTheBarAndCancelsTheSearchItsQueryScheduled) {
  model.find(QStringLiteral("cat"), 2);
  EXPECT_TRUE(model.isVisible());
  EXPECT_EQ(model.query(), QStringLiteral("cat"));
  EXPECT_EQ(proxy.calls, QStringList{QStringLiteral("fromLine cat 2")});
  EXPECT_EQ(model.count(), 3);
  EXPECT_EQ(model.index(), 2);
  EXPECT_FALSE(model.pendingSearch());
  EXPECT_FALSE(model.needsSearch());
  EXPECT_FALSE(platform::Scheduler::instance().isPending(&model, QStringLiteral("find")));
  // Unlike show(), this way of opening the bar does not ask for the focus.
  EXPECT_EQ(model.focusRequest(), 0);
}

TEST_F(FindModelTest, APendingSearchOfADestroyedModelDoesNothing) {
  // Shares the proxy with the fixture's model, so a search of either would show up in the same
  // log.
  auto doomed = std::make_unique<FindModel>(proxy, [] { return true; });
  doomed->show(false);
  doomed->setQuery(QStringLiteral("dog"));
  ASSERT_TRUE(doomed->pendingSearch());
  doomed.reset();
  // Scheduled after the doomed one, with the same delay: once it ran, the
  // doomed one's time has passed too.
  model.show(false);
  model.setQuery(QStringLiteral("cat"));
  ASSERT_TRUE(searchRuns());
  // A late search of the destroyed model would have added a "find dog -" line.
  EXPECT_EQ(proxy.calls, QStringList{QStringLiteral("find cat -")});
}

}  // namespace
}  // namespace nv
