// SPDX-License-Identifier: GPL-3.0-or-later
// The coordinator's own state: undo managers per document with the host's
// winning, the binding generation per document change, the observers a
// configuration installs, and its teardown.
#include <gtest/gtest.h>

#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/runtime/UndoManager.h"
#include "tests/support/EventLoopWait.h"

namespace nv {
namespace {

using platform::NotificationCenter;
using platform::UndoManager;

// Exercises a NativeTextViewCoordinator mostly without a full editor round it, through its public
// fields and the objects it shares with others: the host's text binding, undo managers and the
// process-wide notification center. The fixture builds the coordinator from two host values
// through this helper, and a test adds a view where one has to ask for an undo manager or report
// its spelling switches. Several tests destroy or reassign what the coordinator holds and then
// look at the shared object, since leftovers there would outlive the coordinator. Work put off to
// a later turn of the event loop is checked before and after that turn.
std::unique_ptr<NativeTextViewCoordinator> makeCoordinator(QString& text, bool& wikiLinkActive) {
  return std::make_unique<NativeTextViewCoordinator>(Binding<QString>::to(text), QStringLiteral("Body"), 14,
                                                     Binding<bool>::to(wikiLinkActive), nullptr, nullptr);
}

class CoordinatorTest : public ::testing::Test {
 protected:
  QString hostText = QStringLiteral("Host text");
  bool wikiLinkActive = false;
  // The coordinator is declared last because its bindings refer to the two values above: members
  // are built in this order and destroyed in reverse, so the values exist for as long as the
  // bindings do.
  std::unique_ptr<NativeTextViewCoordinator> coordinator = makeCoordinator(hostText, wikiLinkActive);
};

TEST_F(CoordinatorTest, StartsFromTheBindingAndKeepsItsArguments) {
  EXPECT_EQ(coordinator->lastSyncedText, QStringLiteral("Host text"));
  EXPECT_EQ(coordinator->fontName, QStringLiteral("Body"));
  EXPECT_EQ(coordinator->fontSize, 14);
  // These starting values mean that nothing is cached yet. A length of -1 cannot equal the length
  // of any real text, not even an empty one, so a first comparison cannot mistake the cache for a
  // current one.
  EXPECT_EQ(coordinator->cachedParseGeneration, std::numeric_limits<quint64>::max());
  EXPECT_EQ(coordinator->cachedParsedLength, -1);
  EXPECT_EQ(coordinator->previousDisplayLength, -1);
  EXPECT_EQ(coordinator->outlineLength, -1);
  EXPECT_TRUE(coordinator->busObservers.empty());
  // Calling the binding with a value writes through to the host's own variable, which is why
  // hostText changes without any view.
  coordinator->text(QStringLiteral("Written back"));
  EXPECT_EQ(hostText, QStringLiteral("Written back"));
}

TEST_F(CoordinatorTest, UndoManagersArePerDocumentAndAHostManagerWins) {
  NativeTextView view;
  view.setDelegate(coordinator.get());
  UndoManager* untitled = view.undoManager();
  // With no document id set, the manager is filed under the key "__default__", and asking again
  // returns the same one.
  EXPECT_EQ(coordinator->undoManagers.value(QStringLiteral("__default__")), untitled);
  EXPECT_EQ(view.undoManager(), untitled);

  // An id given later: a fresh manager for it; each document keeps its own.
  coordinator->setDocumentId(QStringLiteral("a.md"));
  UndoManager* a = view.undoManager();
  EXPECT_NE(a, untitled);
  coordinator->setDocumentId(QStringLiteral("b.md"));
  EXPECT_NE(view.undoManager(), a);
  // Going back to a.md must return the very manager it had before, or the undo steps of that
  // document would be lost on a switch.
  coordinator->setDocumentId(QStringLiteral("a.md"));
  EXPECT_EQ(view.undoManager(), a);

  {
    // The inner scope ends the host manager's life while the coordinator still has it entered for
    // a.md. The lookup after the scope must therefore notice that the entry is dead before it
    // answers.
    UndoManager host;
    coordinator->externalUndoManager = &host;
    EXPECT_EQ(view.undoManager(), &host);
    EXPECT_EQ(coordinator->undoManagers.value(QStringLiteral("a.md")), &host);
  }
  // The host's manager is gone: the document gets a manager of the coordinator's again.
  UndoManager* after = view.undoManager();
  ASSERT_NE(after, nullptr);
  // Registering an action uses the manager for real, which shows more than a pointer that is
  // merely not null.
  after->registerUndo(nullptr, [] {});
  EXPECT_TRUE(after->canUndo());
  view.setDelegate(nullptr);
}

TEST_F(CoordinatorTest, TheBindingGenerationRisesByOnePerChangeOfDocument) {
  // The rows run in order on one coordinator, so a rise depends on the id the row before left
  // behind. Starting from no id, the sequence none, a, a, b, none, none rises by 0, 1, 0, 1, 1, 0.
  // Setting the same id again is no change, and dropping the id is one.
  const struct {
    std::optional<QString> id;
    quint64 rise;
  } steps[] = {{std::nullopt, 0},        {QStringLiteral("a"), 1}, {QStringLiteral("a"), 0},
               {QStringLiteral("b"), 1}, {std::nullopt, 1},        {std::nullopt, 0}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.id.value_or(QStringLiteral("(none)")).toStdString());
    const quint64 generation = coordinator->linkBindingGeneration;
    const quint64 ticket = coordinator->inlinePreviewRefreshTicket;
    // A pending ticket equal to the current one stands for a refresh still waiting. It survives
    // when the id stays the same and is dropped when the document changes, as the refresh belonged
    // to the old one.
    coordinator->pendingInlinePreviewRefreshTicket = ticket;
    coordinator->setDocumentId(step.id);
    EXPECT_EQ(coordinator->linkBindingGeneration, generation + step.rise);
    EXPECT_EQ(coordinator->inlinePreviewRefreshTicket, ticket + step.rise);
    EXPECT_EQ(coordinator->pendingInlinePreviewRefreshTicket.has_value(), step.rise == 0);
  }
}

// A highlighter with settable notification names.
class NamedHighlighter final : public SyntaxHighlighter {
 public:
  NamedHighlighter(std::optional<QString> appearance, std::optional<QString> update)
      : appearance_(std::move(appearance)), update_(std::move(update)) {}
  QFont codeFont(double) override { return {}; }
  platform::Color backgroundColor() override { return platform::Color::clear(); }
  // No result means there is no coloured code; the tests that use this class need its notification
  // names alone.
  std::optional<platform::AttributedString> highlight(const QString&, const std::optional<QString>&) override {
    return std::nullopt;
  }
  std::optional<QString> appearanceDidChangeNotification() const override { return appearance_; }
  std::optional<QString> highlightDidUpdateNotification() const override { return update_; }

 private:
  std::optional<QString> appearance_;
  std::optional<QString> update_;
};

// Everything but the bus and the highlighter stays at the defaults, so the observers counted later
// come from the names a test has set.
MarkdownEditorConfiguration configurationWith(const MarkdownEditorBus& bus,
                                              std::shared_ptr<SyntaxHighlighter> highlighter) {
  MarkdownEditorConfiguration configuration = MarkdownEditorConfiguration::defaults();
  configuration.services.bus = bus;
  configuration.services.syntaxHighlighter = std::move(highlighter);
  return configuration;
}

TEST_F(CoordinatorTest, AssigningAConfigurationTwiceLeavesOneObserverPerSetName) {
  NotificationCenter& center = NotificationCenter::defaultCenter();
  MarkdownEditorBus bus;
  bus.applyBoldRequest = QStringLiteral("test.bus.bold");
  bus.findClearHighlights = QStringLiteral("test.bus.clear");
  bus.replaceAll = QStringLiteral("test.bus.replaceAll");
  bus.selectionBoldDidChange = QStringLiteral("test.bus.boldState");  // posted, never observed
  const auto highlighter =
      std::make_shared<NamedHighlighter>(QStringLiteral("test.hl.appearance"), QStringLiteral("test.hl.update"));
  // The second assignment has to take down the first one's observers before it adds its own;
  // otherwise the counts below would be 2.
  for (int i = 0; i < 2; ++i) coordinator->setConfiguration(configurationWith(bus, highlighter));

  // The three are bold, clear and replaceAll. The highlighter's two observers are not kept in this
  // list but tracked by their registered names.
  EXPECT_EQ(coordinator->busObservers.size(), 3u);
  for (const char* name :
       {"test.bus.bold", "test.bus.clear", "test.bus.replaceAll", "test.hl.appearance", "test.hl.update"})
    EXPECT_EQ(center.observerCount(QString::fromLatin1(name)), 1) << name;
  EXPECT_EQ(center.observerCount(QStringLiteral("test.bus.boldState")), 0);
  EXPECT_EQ(coordinator->registeredAppearanceObserverName, QStringLiteral("test.hl.appearance"));
  EXPECT_EQ(coordinator->registeredHighlightUpdateObserverName, QStringLiteral("test.hl.update"));

  // An observed name performs its action.
  coordinator->lastFindMatches = {platform::Range(1, 2)};
  center.post(QStringLiteral("test.bus.clear"));
  EXPECT_TRUE(coordinator->lastFindMatches.empty());

  // New highlighter names move the two observers; unset names observe nothing.
  coordinator->setConfiguration(
      configurationWith({}, std::make_shared<NamedHighlighter>(QStringLiteral("test.hl.other"), std::nullopt)));
  for (const char* name :
       {"test.bus.bold", "test.bus.clear", "test.bus.replaceAll", "test.hl.appearance", "test.hl.update"})
    EXPECT_EQ(center.observerCount(QString::fromLatin1(name)), 0) << name;
  EXPECT_EQ(center.observerCount(QStringLiteral("test.hl.other")), 1);
  EXPECT_FALSE(coordinator->registeredHighlightUpdateObserverName);

  // The notification center outlives the coordinator, so destruction has to remove the last
  // observer; one left behind would call into a dead object.
  coordinator.reset();
  EXPECT_EQ(center.observerCount(QStringLiteral("test.hl.other")), 0);
}

TEST_F(CoordinatorTest, HighlightUndoActionsGoOnTheTurnAfterTeardown) {
  // The host manager is a local of the test and outlives the coordinator, so it can be inspected
  // after teardown.
  UndoManager host;
  host.setGroupsByEvent(false);
  coordinator->externalUndoManager = &host;
  auto target = std::make_shared<QObject>();
  // The test keeps its own reference to the target. The target is therefore still alive at the
  // end, and the action goes because it was removed and not because its target died.
  coordinator->highlightSelectionUndoTarget = target;
  host.registerUndo(target.get(), [] {});

  coordinator.reset();
  // Right after destruction the action is still there; the removal waits for the next turn of the
  // event loop.
  EXPECT_TRUE(host.canUndo());
  testwait::turn();
  EXPECT_FALSE(host.canUndo());
}

TEST_F(CoordinatorTest, ClearingTheHighlightTargetRemovesItsActionsAtOnce) {
  UndoManager* own = coordinator->undoManager(nullptr);
  own->setGroupsByEvent(false);
  auto target = std::make_shared<QObject>();
  coordinator->highlightSelectionUndoTarget = target;
  own->registerUndo(target.get(), [] {});
  // No turn of the event loop is needed here, in contrast to teardown, and the coordinator lets go
  // of the target as well.
  coordinator->clearHighlightSelectionUndoTarget();
  EXPECT_FALSE(own->canUndo());
  EXPECT_FALSE(coordinator->highlightSelectionUndoTarget);
}

TEST_F(CoordinatorTest, SpellingTogglesAreKeptAndReported) {
  NativeTextView view;
  std::vector<SpellCheckingPolicy> reported;
  coordinator->onSpellCheckingPolicyChanged = [&](const SpellCheckingPolicy& policy) { reported.push_back(policy); };
  // Set to true beforehand so that the reset by the capture is visible.
  coordinator->cachedSpellingDisabled = true;
  view.setContinuousSpellCheckingEnabled(true);
  view.setGrammarCheckingEnabled(false);
  view.setAutomaticSpellingCorrectionEnabled(true);
  view.setAutomaticQuoteSubstitutionEnabled(false);
  coordinator->captureSpellingPreferences(&view);
  const SpellCheckingPolicy expected{true, false, true, false};
  // The four switches arrive as one policy in one report, although four setters ran before;
  // nothing is reported until the capture reads the view.
  EXPECT_EQ(reported, std::vector<SpellCheckingPolicy>{expected});
  EXPECT_FALSE(coordinator->userPrefersGrammarChecking);
  EXPECT_FALSE(coordinator->userPrefersAutomaticQuoteSubstitution);
  EXPECT_FALSE(coordinator->cachedSpellingDisabled);
}

}  // namespace
}  // namespace nv
