// SPDX-License-Identifier: GPL-3.0-or-later
// The text change pipeline with its edit hook: what one change parses,
// restyles, writes back and reports, and the bookkeeping that tells it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>

#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/styling/BaseStyle.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/runtime/UndoManager.h"
#include "Platform/text/TextUtil.h"
#include "tests/support/CoordinatorFixture.h"
#include "tests/support/EventLoopWait.h"

namespace nv {
namespace {

using platform::Range;

// Counts the wake events posted to the application.
class PipelineWakeEventCounter : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The event type is a number obtained from the coordinator at run time, so it has to be
    // converted before the comparison.
    if (event->type() == QEvent::Type(NativeTextViewCoordinator::undoWakeEventType())) ++count;
    // Passes the event on without consuming it, so counting does not change how the application
    // handles it.
    return QObject::eventFilter(watched, event);
  }
  int count = 0;
};

// Drives the coordinator through real edits of the view and then reads its bookkeeping fields
// directly. Most tests call install() first, then type(), and let the event loop turn once where
// they look at the write-back, because that is deferred.
class TextChangePipelineTest : public test::DelegatedCoordinatorViewTest {
 protected:
  void install(const QString& stored) {
    // Takes the stored form of the text. What the view then shows can be shorter, since link ids
    // are hidden outside raw source mode.
    coordinator.rebuildDocument(stored, &view, false, false, std::nullopt, false);
    view.undoManager()->removeAllActions();
    // Drops what loading requested, so that later checks see only the restyles caused by the edits
    // under test.
    coordinator.restyleRequests.clear();
  }
  // Types `text` over `range` as the keyboard would.
  void type(const QString& text, Range range) {
    // Puts the selection where the edit happens first, as it would be for a real key, since the
    // caret decides which paragraph is restyled.
    view.setSelectedRange(range);
    view.insertText(text, range);
  }
  // The distinct ranges of the last restyle, in text order.
  std::set<std::pair<qsizetype, qsizetype>> lastRestyled() const {
    // A set, because one restyle may name the same paragraph more than once and the order of its
    // ranges does not matter here.
    std::set<std::pair<qsizetype, qsizetype>> ranges;
    // No restyle at all gives an empty set, which a negative check such as "does not contain the
    // whole text" would also accept.
    if (coordinator.restyleRequests.empty()) return ranges;
    for (const Range& range : coordinator.restyleRequests.back().dirtyRanges)
      if (!range.isNotFound() && range.length > 0) ranges.insert({range.location, range.length});
    return ranges;
  }
  std::pair<qsizetype, qsizetype> paragraphAt(qsizetype location) const {
    // Measured in the text as it is now, so after an edit the locations passed in must be those of
    // the changed text.
    const Range range = platform::textutil::paragraphRange(view.string(), Range(location, 0));
    return {range.location, range.length};
  }
};

TEST_F(TextChangePipelineTest, OneCharacterRestylesTheCaretParagraphAndItsNeighboursOnly) {
  install(QStringLiteral("First line\nSecond line\nThird line\nFourth line\nFifth line\n"));
  const quint64 generation = coordinator.parseGeneration;
  type(QStringLiteral("x"), Range(25, 0));  // in "Third line"
  EXPECT_EQ(view.string(), QStringLiteral("First line\nSecond line\nThxird line\nFourth line\nFifth line\n"));
  // After the insertion the paragraphs start at 0, 11, 23, 35 and 47. Offset 36 therefore lies in
  // "Fourth line", and the first and fifth lines must stay out of the set.
  EXPECT_EQ(lastRestyled(), (std::set{paragraphAt(11), paragraphAt(23), paragraphAt(36)}));
  EXPECT_EQ(coordinator.restyleRequests.back().editedRange, Range(25, 1));
  // An insertion is told apart by its length: only the edit hook moved the generation.
  EXPECT_EQ(coordinator.parseGeneration, generation + 1);
  // The edit hook fills these fields before the change and the pipeline uses them up after it.
  // Anything left over would be taken for part of the next edit.
  EXPECT_EQ(coordinator.pendingEditCount, 0);
  EXPECT_FALSE(coordinator.pendingEditedRange);
  EXPECT_FALSE(coordinator.pendingTextMutation);
  EXPECT_FALSE(coordinator.pendingBacktickWindow);

  // The same length: the pipeline moves the generation on too.
  type(QStringLiteral("y"), Range(25, 1));
  // The insertion added one and this replacement two: one from the edit hook and one from the
  // pipeline, as "x" and "y" leave the text equally long.
  EXPECT_EQ(coordinator.parseGeneration, generation + 3);
}

TEST_F(TextChangePipelineTest, TheFirstChangeAfterConstructionCountsFencesAcrossTheWholeText) {
  // Sets the text without rebuildDocument, so the coordinator has not yet recorded a length. The
  // -1 checked next stands for that state.
  view.setString(QStringLiteral("```\ncode\n```\nText\n"));
  ASSERT_EQ(coordinator.previousDisplayLength, -1);
  coordinator.previousBacktickCount = 7;  // stale: only a full census corrects it
  const quint64 generation = coordinator.parseGeneration;
  type(QStringLiteral("!"), Range(17, 0));
  // Counts the two fences, not their six backticks.
  EXPECT_EQ(coordinator.previousBacktickCount, 2);
  // Moves by two although the text grew, unlike an insertion into a document that was installed
  // before.
  EXPECT_EQ(coordinator.parseGeneration, generation + 2);
  EXPECT_EQ(coordinator.previousDisplayLength, view.string().size());
  // The count changed: everything was restyled.
  EXPECT_EQ(lastRestyled(), (std::set<std::pair<qsizetype, qsizetype>>{{0, view.string().size()}}));
}

TEST_F(TextChangePipelineTest, OpeningAFenceRestylesTheWholeDocumentAndAFourthBacktickDoesNot) {
  install(QStringLiteral("Intro\n\nBody text\nMore text\n"));
  type(QStringLiteral("`"), Range(7, 0));
  type(QStringLiteral("`"), Range(8, 0));
  // Two backticks do not make a fence yet, so the restyle stays local.
  EXPECT_FALSE(lastRestyled().contains({0, view.string().size()}));
  type(QStringLiteral("`"), Range(9, 0));
  // The third backtick completes a fence that is never closed. It can turn all the text after it
  // into code, so restyling the neighbouring paragraphs would not be enough.
  EXPECT_EQ(lastRestyled(), (std::set<std::pair<qsizetype, qsizetype>>{{0, view.string().size()}}));
  // The run grows from three to four but is still one fence, so the count stays the same and the
  // restyle is local again.
  type(QStringLiteral("`"), Range(10, 0));
  EXPECT_FALSE(lastRestyled().contains({0, view.string().size()}));
  // An ordinary key elsewhere stays local too, even with the fence still open: what matters is a
  // change in the count, not the presence of a fence.
  type(QStringLiteral("z"), Range(0, 0));
  EXPECT_FALSE(lastRestyled().contains({0, view.string().size()}));
}

TEST_F(TextChangePipelineTest, TypingWritesTheStoredFormBackOnTheNextTurnWithoutHostUndo) {
  install(QStringLiteral("See [[Target|id-42]] here\n"));
  ASSERT_EQ(view.string(), QStringLiteral("See [[Target]] here\n"));
  platform::UndoManager hostUndo;
  coordinator.externalUndoManager = &hostUndo;
  std::vector<bool> registrationDuringWrite;
  // Replaces the host's setter with one that also notes, at the moment of the write, whether the
  // host's undo manager was registering.
  coordinator.text.set = [&](const QString& value) {
    hostText = value;
    registrationDuringWrite.push_back(hostUndo.isUndoRegistrationEnabled());
  };
  std::vector<MarkdownTextMutation> mutations;
  coordinator.onTextMutation = [&](const MarkdownTextMutation& mutation) { mutations.push_back(mutation); };

  type(QStringLiteral("!"), Range(19, 0));
  EXPECT_TRUE(hostText.isEmpty());  // never inside the change
  ASSERT_TRUE(coordinator.pendingBindingWrite);
  testwait::turn();
  // The id that the view does not show comes back in the stored form, so typing beside a link must
  // not lose it.
  EXPECT_EQ(hostText, QStringLiteral("See [[Target|id-42]] here!\n"));
  EXPECT_EQ(coordinator.lastSyncedText, hostText);
  EXPECT_FALSE(coordinator.pendingBindingWrite);
  // One entry means one write, and false means registration was off during it. Otherwise the host
  // could record an undo step of its own on top of the view's.
  EXPECT_EQ(registrationDuringWrite, std::vector<bool>{false});
  EXPECT_TRUE(hostUndo.isUndoRegistrationEnabled());
  // The mutation is given in the coordinates of the shown text. The "!" goes in at 19 there, while
  // in the stored form with "|id-42" the same place is 25.
  EXPECT_EQ(mutations, (std::vector<MarkdownTextMutation>{{Range(19, 0), QStringLiteral("!")}}));
  EXPECT_TRUE(coordinator.undoRequiresSameMode);
}

TEST_F(TextChangePipelineTest, QuickWriteBacksWriteTheNewestTextOncePerDocument) {
  install(QStringLiteral("a"));
  // Records the stamp of the pending write as seen from inside the setter, which shows whether the
  // write is still marked as pending while the host is being called.
  std::vector<std::optional<quint64>> pendingStampAtWrite;
  std::vector<QString> written;
  coordinator.text.set = [&](const QString& value) {
    written.push_back(value);
    pendingStampAtWrite.push_back(
        coordinator.pendingBindingWrite ? std::optional(coordinator.pendingBindingWrite->stamp) : std::nullopt);
  };
  const quint64 stamp = coordinator.bindingWriteStamp;
  coordinator.scheduleBindingWrite(QStringLiteral("a"));  // the synced text: nothing to write
  EXPECT_FALSE(coordinator.pendingBindingWrite);
  // Two keys in one turn; each schedules the view's text.
  type(QStringLiteral("b"), Range(1, 0));
  // "ab" is already pending, so this call must not take a new stamp. Comparing with
  // lastSyncedText, still "a", would wrongly see a change.
  coordinator.scheduleBindingWrite(QStringLiteral("ab"));  // compared with the pending value
  type(QStringLiteral("c"), Range(2, 0));
  // One stamp for "b" and one for "c". The two direct calls with unchanged text added none.
  EXPECT_EQ(coordinator.bindingWriteStamp, stamp + 2);
  testwait::turn();
  // The write-back still waiting took the newer text: one write, of the newest.
  EXPECT_EQ(written, (std::vector<QString>{QStringLiteral("abc")}));
  // The pending write is still set while the setter runs and carries the newest stamp. It is
  // cleared only afterwards, as the next check shows.
  EXPECT_EQ(pendingStampAtWrite, (std::vector<std::optional<quint64>>{stamp + 2}));
  EXPECT_FALSE(coordinator.pendingBindingWrite);
  EXPECT_EQ(coordinator.lastSyncedText, QStringLiteral("abc"));

  // A write-back for a document no longer shown: its binding, not lastSyncedText.
  coordinator.scheduleBindingWrite(QStringLiteral("left behind"));
  // The document changes before the event loop turns, so the write is still waiting at that
  // moment. It must be neither dropped nor recorded as the synced text of the new document.
  coordinator.setDocumentId(QStringLiteral("other"));
  testwait::turn();
  EXPECT_EQ(written.back(), QStringLiteral("left behind"));
  EXPECT_EQ(coordinator.lastSyncedText, QStringLiteral("abc"));
}

TEST_F(TextChangePipelineTest, RawSourceModeWritesBackAsTypedAndStylesNothing) {
  MarkdownEditorConfiguration raw = coordinator.configuration();
  raw.rawSourceMode = true;
  // Raw mode has to be on before install(), because loading decides whether the link id stays
  // visible in the view.
  coordinator.setConfiguration(raw);
  install(QStringLiteral("Raw [[Name|xyz]]\n"));
  ASSERT_EQ(view.string(), QStringLiteral("Raw [[Name|xyz]]\n"));
  // Cleared by hand, so that finding it true at the end proves this change set it.
  coordinator.undoRequiresSameMode = false;
  std::vector<MarkdownTextMutation> mutations;
  coordinator.onTextMutation = [&](const MarkdownTextMutation& mutation) { mutations.push_back(mutation); };
  type(QStringLiteral("?"), Range(16, 0));
  // No styling, yet the mutation report, the undo flag and the write-back below still have to
  // happen.
  EXPECT_TRUE(coordinator.restyleRequests.empty());
  EXPECT_EQ(mutations.size(), 1u);
  EXPECT_TRUE(coordinator.undoRequiresSameMode);
  testwait::turn();
  EXPECT_EQ(hostText, QStringLiteral("Raw [[Name|xyz]]?\n"));
}

TEST_F(TextChangePipelineTest, ACompositionIsHandledOnlyWhenCommitted) {
  install(QStringLiteral("Hello\n"));
  view.setSelectedRange(Range(5, 0));
  const qsizetype length = coordinator.previousDisplayLength;
  // The marked text is already in the view, but the pipeline must not act on it: no write is
  // scheduled and the recorded length stays at that of "Hello\n", 6.
  view.setMarkedText(platform::AttributedString(QStringLiteral("ni")), Range(2, 0), Range::notFound());
  ASSERT_TRUE(view.hasMarkedText());
  EXPECT_FALSE(coordinator.pendingBindingWrite);
  EXPECT_EQ(coordinator.previousDisplayLength, length);
  // Replaces the marked "ni" with the final character, which ends the composition. Only this
  // result reaches the host, never the letters typed on the way.
  view.insertText(QStringLiteral("日"), view.markedRange());
  EXPECT_FALSE(view.hasMarkedText());
  testwait::turn();
  EXPECT_EQ(hostText, QStringLiteral("Hello日\n"));
}

TEST_F(TextChangePipelineTest, AnInactiveApplicationWithAnOpenUndoGroupGetsOneWakeEventPerChange) {
  install(QStringLiteral("Text\n"));
  PipelineWakeEventCounter counter;
  // Installed on the application object, so it sees the event whichever object it was posted to.
  // It sees events on delivery, not on posting, which is why each case turns the event loop before
  // reading the count.
  qApp->installEventFilter(&counter);
  platform::UndoManager* undo = view.undoManager();
  struct Case {
    bool active, groupOpen;
    int events;
  };
  // The event is due only when the application is inactive and a group is open. The other two
  // cases each take away one of these conditions.
  for (const Case& c : {Case{false, true, 1}, Case{true, true, 0}, Case{false, false, 0}}) {
    SCOPED_TRACE(::testing::Message() << "active " << c.active << " group " << c.groupOpen);
    // Delivers whatever earlier steps posted before the counter is reset, so that it is not
    // counted for this case.
    testwait::turn();
    counter.count = 0;
    coordinator.isApplicationActive = [&c] { return c.active; };
    if (c.groupOpen) undo->beginUndoGrouping();
    // A change of its own, without the typing path's event group.
    coordinator.textDidChange(&view);
    if (c.groupOpen) undo->endUndoGrouping();
    testwait::turn();
    EXPECT_EQ(counter.count, c.events);
  }
  qApp->removeEventFilter(&counter);
}

TEST_F(TextChangePipelineTest, UndoInsideAnOrderedListRestylesTheWholeRun) {
  install(QStringLiteral("Intro\n\n1. one\n2. two\n\n3. three\n\nAfter\n"));
  // The run goes from 7 to 31, 24 characters. It includes the blank line between the second and
  // third items, which does not end the list.
  const qsizetype runEnd = QStringLiteral("Intro\n\n1. one\n2. two\n\n3. three\n").size();
  type(QStringLiteral("x"), Range(13, 0));
  // Typing at the end of "1. one" restyles less than the run. Only the undo that follows widens
  // the restyle to the whole list, since it may bring back different numbering.
  EXPECT_FALSE(lastRestyled().contains({7, runEnd - 7}));
  view.undoManager()->undo();
  ASSERT_EQ(view.string(), QStringLiteral("Intro\n\n1. one\n2. two\n\n3. three\n\nAfter\n"));
  EXPECT_TRUE(lastRestyled().contains({7, runEnd - 7}));
}

TEST_F(TextChangePipelineTest, ABurstOfChangesAsksForEachReportOnce) {
  install(QStringLiteral("Text\n"));
  // Gives the outline and the statistics a listener, and the find refresh a query, so that each of
  // the three has something to serve.
  coordinator.onOutlineChange = [](const QList<MarkdownOutlineItem>&) {};
  coordinator.onStatisticsChange = [](const MarkdownTextStatistics&) {};
  coordinator.lastFindQuery = QStringLiteral("x");
  platform::Scheduler& scheduler = platform::Scheduler::instance();
  const QStringList keys{QStringLiteral("reportOutline"), QStringLiteral("refreshFind"),
                         QStringLiteral("reportStatistics")};
  for (int i = 0; i < 3; ++i) {
    type(QStringLiteral("a"), Range(0, 0));
    // Three rounds of 150 ms add up to 450 ms. A delay counted from the first change would have
    // run out before the last check, while one counted from the latest change has used only half
    // of its time.
    testwait::run(150);
    // Each change re-arms the 0.3 s delay.
    for (const QString& key : keys) EXPECT_TRUE(scheduler.isPending(&coordinator, key)) << key.toStdString();
  }
  // Waits up to two seconds for the outline alone. The other two were armed by the same change
  // with the same delay, so they must be done by then as well.
  EXPECT_TRUE(testwait::until([&] { return !scheduler.isPending(&coordinator, keys[0]); }, 2000));
  for (const QString& key : keys) EXPECT_FALSE(scheduler.isPending(&coordinator, key));
}

TEST(EditHookTest, ListPrefixChanges) {
  struct Case {
    const char* name;
    QString text;
    Range range;
    std::optional<QString> replacement;
    bool changed;
  };
  // Each text is the one before the edit. When in doubt the answer is true: a line break counts
  // even in a plain line, and so does a range past the end. A task box is part of the prefix, so
  // checking it at offset 3 counts, while typing after "- item" does not.
  const std::vector<Case> cases{
      {"dot becomes parenthesis", QStringLiteral("1. item"), Range(1, 1), QStringLiteral(")"), true},
      {"first space after a dash", QStringLiteral("-"), Range(1, 0), QStringLiteral(" "), true},
      {"text after an intact prefix", QStringLiteral("- item"), Range(6, 0), QStringLiteral("s"), false},
      {"text in a plain line", QStringLiteral("plain"), Range(2, 0), QStringLiteral("x"), false},
      {"line break", QStringLiteral("plain"), Range(2, 0), QStringLiteral("\n"), true},
      {"range beyond the text", QStringLiteral("ab"), Range(1, 5), QStringLiteral("x"), true},
      {"task box checked", QStringLiteral("- [ ] do"), Range(3, 1), QStringLiteral("x"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NativeTextViewCoordinator::listPrefixChanged(c.text, c.range, c.replacement), c.changed);
  }
}

TEST_F(TextChangePipelineTest, EditHookAccumulatesProgrammaticListEditsAndPinsTypingAttributes) {
  install(QStringLiteral("Line one\nLine two\n"));
  // Calls the hook directly, as a command making several edits would, with no text change in
  // between to use up what it records.
  coordinator.isProgrammaticEdit = true;
  EXPECT_TRUE(coordinator.shouldChangeText(&view, Range(4, 0), QStringLiteral("\n")));
  EXPECT_TRUE(coordinator.shouldChangeText(&view, Range(0, 0), QStringLiteral("x")));
  // The line break set this. The "x" after it would not count as a list change by itself, but it
  // must not clear the mark either.
  EXPECT_TRUE(coordinator.pendingListStructureEdit);
  EXPECT_EQ(coordinator.pendingEditCount, 2);
  EXPECT_FALSE(coordinator.pendingPreEditActiveTokenIndices);
  coordinator.isProgrammaticEdit = false;
  // Reset by hand, because no text change ran here to do it. Otherwise the next call would count
  // as a further edit of the same batch.
  coordinator.pendingEditCount = 0;

  // A typed edit records the markers shown before it; a range past the end is refused.
  EXPECT_TRUE(coordinator.shouldChangeText(&view, Range(2, 0), QStringLiteral("y")));
  EXPECT_TRUE(coordinator.pendingPreEditActiveTokenIndices);
  // The first edit of a new batch starts from a clean flag, so the mark left by the line break is
  // gone.
  EXPECT_FALSE(coordinator.pendingListStructureEdit);
  EXPECT_FALSE(coordinator.shouldChangeText(&view, Range(10, 50), QStringLiteral("z")));
  // The text has 18 characters and the range ends at 60. The edit is refused, but the list mark is
  // still set, in line with the "range beyond the text" case above.
  EXPECT_TRUE(coordinator.pendingListStructureEdit);
  EXPECT_FALSE(coordinator.pendingBacktickWindow);

  // The proposed colour and font differ from the base style on purpose, as if the caret stood next
  // to styled text.
  const platform::Color red = platform::Color::srgb(1, 0, 0);
  const platform::AttributeDict proposed{{platform::AttrKey::foregroundColor, QVariant::fromValue(red)},
                                         {platform::AttrKey::font, QVariant::fromValue(QFont(QStringLiteral("Mono")))},
                                         {platform::AttrKey::link, QStringLiteral("https://example.org")}};
  const platform::AttributeDict typing = coordinator.shouldChangeTypingAttributes(&view, {}, proposed);
  const auto [font, paragraphStyle] =
      baseParagraphStyle(coordinator.fontName, coordinator.fontSize, coordinator.configuration());
  EXPECT_EQ(typing.get<platform::Color>(platform::AttrKey::foregroundColor),
            coordinator.configuration().theme.bodyText);
  EXPECT_EQ(typing.get<QFont>(platform::AttrKey::font), font);
  EXPECT_EQ(typing.get<platform::ParagraphStyle>(platform::AttrKey::paragraphStyle), paragraphStyle);
  // Only the colour, font and paragraph style are forced back to the base. Attributes the
  // coordinator does not manage, such as this link, pass through as proposed.
  EXPECT_EQ(typing.value(platform::AttrKey::link), QVariant(QStringLiteral("https://example.org")));
}

}  // namespace
}  // namespace nv
