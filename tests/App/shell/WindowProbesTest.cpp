// SPDX-License-Identifier: GPL-3.0-or-later
// The workspace window probes on real sessions: the window tag registers its
// window and hands it to tab restoration, the new-tab lookup finds the
// folder of a neighbouring workspace window (retrying a bounded number of
// times), and clicks pass through both probes. Also the toolbar rule and
// the toolbar symbols.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "App/chrome/ToolbarBackground.h"
#include "App/chrome/ToolbarSymbols.h"
#include "Platform/window/WindowFrame.h"
#include "Platform/window/WindowTabGroup.h"
#include "tests/App/shell/WindowProbesFixture.h"

namespace nv {
namespace {

using Ordering = platform::WindowTabGroup::Ordering;

using WindowProbesTest = nv::testing::WindowProbesFixture;

// Drives the window tag and the folder lookup on live windows and reads the outcome from the
// fixture's lists: registrations for hand-overs to tab restoration, found for reported folders and
// lookupTimes for lookups run. Placing a probe over a window's content sets it going. Its first
// step runs at once, while retries and hand-overs arrive through the event loop, so the tests wait
// for those and then let a fixed time pass to show that nothing more follows. Tests that compare
// lookup times must start clock before placing the probe.
TEST_F(WindowProbesTest, TagRegistersItsWindowAndTheAddTabButtonGivesTheNewTabItsFolder) {
  const Tagged notes = tagged(QStringLiteral("Notes"));
  const Tagged other = tagged(QStringLiteral("Other"));
  platform::SceneWindow& w = *notes.window;
  // Other joins the frame so that the lookup further down has two workspace folders to choose
  // between.
  platform::WindowTabGroup::addTabbedWindow(w, *other.window, Ordering::above);
  ASSERT_TRUE(activate(w));

  EXPECT_EQ(w.tabbingIdentifier(), QStringLiteral("Norvel.workspace"));
  EXPECT_EQ(notes.tag.reference->window, &w);
  EXPECT_EQ(notes.tag.side->window, &w);
  EXPECT_EQ(WorkspaceWindows::session(&w), notes.tag.session.get());
  EXPECT_EQ(WorkspaceWindows::registry().size(), 2);

  ASSERT_TRUE(testwait::until([&] { return registrations.size() == 2; }));
  // A duplicate could still be queued when the count reaches two, so the loop gets another turn
  // before the count is asserted.
  testwait::turn();
  ASSERT_EQ(registrations.size(), 2) << "shown and moved between frames, each window is handed over once";
  // Steps run in the order the tags were made, so index 0 is Notes.
  const Registration& handed = registrations[0];
  EXPECT_EQ(handed.identity, notes.tag.identity);
  EXPECT_EQ(handed.window, &w);
  EXPECT_EQ(handed.snapshot, QStringLiteral("Notes group"));
  // The callback writes through the tag's binding into the shared string, which turns "Notes
  // group" into the JSON text.
  handed.save(QStringLiteral("{\"members\":[]}"));
  EXPECT_EQ(*notes.savedGroup, QStringLiteral("{\"members\":[]}"));

  // The add-tab button of W's frame: the new tab goes right after W.
  platform::WindowFrame::setNewTabHandler([this](platform::SceneWindow* selected) {
    // A failed ASSERT leaves only this handler, before the pointer is used. The test then fails at
    // its wait, because found stays empty.
    ASSERT_NE(selected, nullptr);
    platform::SceneWindow* tab = make(QStringLiteral("New Tab"), QString());
    // The tab joins the group before its probe is placed, because the first lookup runs during
    // placement and must already see W as a companion.
    platform::WindowTabGroup::addTabbedWindow(*selected, *tab, Ordering::above);
    lookupProbe()->placeOver(*tab->contentWidget());
    tab->makeKeyAndOrderFront();
  });
  QToolButton* plus = w.frame()->addTabButton();
  ASSERT_TRUE(plus->isVisible());
  clock.start();
  QTest::mouseClick(plus, Qt::LeftButton);
  ASSERT_TRUE(testwait::until([&] { return !found.isEmpty(); }));
  EXPECT_EQ(found, QList<QUrl>{QUrl::fromLocalFile(notes.root)});
  // Retries are 100 ms apart, so 300 ms leaves room for a further lookup or report to show up.
  testwait::run(300);
  EXPECT_EQ(found.size(), 1) << "reported once";
  EXPECT_EQ(lookupTimes.size(), 1);

  // A lone new window made while W is key.
  ASSERT_TRUE(activate(w));
  // Emptied so that the comparison covers the new lookup alone. Lone has no tab companions, so the
  // answer comes from the key window W, and it is there without a wait.
  found.clear();
  platform::SceneWindow* lone = make(QStringLiteral("Lone"), QString());
  lookupProbe()->placeOver(*lone->contentWidget());
  EXPECT_EQ(found, QList<QUrl>{QUrl::fromLocalFile(notes.root)});
}

// Tab's companions are taken in frame order. Plain comes first but has no registered session and
// is passed over, First wins over Second, and the key window's folder is not reported although
// that window is registered too.
TEST_F(WindowProbesTest, LookupTakesTheFirstRegisteredTabGroupCompanionBeforeTheKeyWindow) {
  const Opened key = registerNew(folder(QStringLiteral("Key")));
  const Opened first = registerNew(folder(QStringLiteral("First")));
  const Opened second = registerNew(folder(QStringLiteral("Second")));
  platform::SceneWindow* plain = make(QStringLiteral("Plain"));
  platform::SceneWindow* tab = make(QStringLiteral("Tab"));
  ASSERT_TRUE(activate(*key.window));
  // Each call inserts right after its first argument: plain, first, then plain, first, second, and
  // last tab between plain and first.
  platform::WindowTabGroup::addTabbedWindow(*plain, *first.window, Ordering::above);
  platform::WindowTabGroup::addTabbedWindow(*first.window, *second.window, Ordering::above);
  platform::WindowTabGroup::addTabbedWindow(*plain, *tab, Ordering::above);  // plain, tab, first, second

  lookupProbe()->placeOver(*tab->contentWidget());
  EXPECT_EQ(found, QList<QUrl>{QUrl::fromLocalFile(first.session->tree().root())});
}

TEST_F(WindowProbesTest, LookupSkipsItsOwnWindowAndReportsAWorkspaceWindowThatBecomesKeyLater) {
  const Opened own = registerNew(folder(QStringLiteral("Own")));
  const Opened later = registerNew(folder(QStringLiteral("Later")));
  ASSERT_TRUE(activate(*own.window));
  NewTabFolder::LookupView* view = lookupProbe();
  view->placeOver(*own.window->contentWidget());
  EXPECT_TRUE(found.isEmpty()) << "its own window, key and main, is no neighbour";
  EXPECT_EQ(view->attempts(), 1);

  ASSERT_TRUE(activate(*later.window));
  ASSERT_TRUE(testwait::until([&] { return !found.isEmpty(); }));
  EXPECT_EQ(found, QList<QUrl>{QUrl::fromLocalFile(later.session->tree().root())});
  // How many lookups it took depends on when Later became key, so the count is captured instead of
  // fixed. The 350 ms after it would fit three more retries.
  const qsizetype lookups = lookupTimes.size();
  testwait::run(350);
  EXPECT_EQ(lookupTimes.size(), lookups) << "nothing more after a success";
  EXPECT_EQ(found.size(), 1);
}

TEST_F(WindowProbesTest, LookupFindingNoWorkspaceWindowTriesSixTimesAndStartsAgainInAnotherWindow) {
  platform::SceneWindow* lone = make(QStringLiteral("Lone"));
  platform::SceneWindow* other = make(QStringLiteral("Other"));
  ASSERT_TRUE(activate(*lone));
  NewTabFolder::LookupView* view = lookupProbe();
  // Started before placement, since the first lookup reads the clock inside placeOver.
  clock.start();
  view->placeOver(*lone->contentWidget());
  EXPECT_EQ(lookupTimes.size(), 1) << "the first lookup runs at once";
  ASSERT_TRUE(testwait::until([&] { return lookupTimes.size() == 6; }));
  // Six lookups have five gaps of 100 ms, 500 ms in all. The limit of 495 leaves 5 ms for timers
  // firing slightly early and for rounding to whole milliseconds.
  EXPECT_GE(lookupTimes.last() - lookupTimes.first(), 495) << "five retries 0.1 s apart";
  testwait::run(350);
  EXPECT_EQ(lookupTimes.size(), 6);
  EXPECT_EQ(view->attempts(), 6);

  // Into a window that is not key: from zero again, the key window being no workspace window.
  view->placeOver(*other->contentWidget());
  // The total runs on from 6 to 7 while the view's own count restarts at 1. A full second round
  // then ends at 6 + 6 = 12.
  EXPECT_EQ(lookupTimes.size(), 7);
  EXPECT_EQ(view->attempts(), 1);
  ASSERT_TRUE(testwait::until([&] { return lookupTimes.size() == 12; }));
  testwait::run(350);
  EXPECT_EQ(lookupTimes.size(), 12);
  EXPECT_TRUE(found.isEmpty());
}

TEST_F(WindowProbesTest, LookupDestroyedWithARetryPendingDoesNothing) {
  platform::SceneWindow* lone = make(QStringLiteral("Lone"));
  ASSERT_TRUE(activate(*lone));
  NewTabFolder::LookupView* view = lookupProbe();
  view->placeOver(*lone->contentWidget());
  ASSERT_EQ(lookupTimes.size(), 1);
  // The failed first lookup left a retry due about 100 ms later, and the view goes before the
  // event loop can deliver it.
  delete view;
  // A retry now would find this key workspace window.
  const Opened workspace = registerNew(folder(QStringLiteral("Ws")));
  ASSERT_TRUE(activate(*workspace.window));
  testwait::run(350);
  EXPECT_EQ(lookupTimes.size(), 1);
  EXPECT_TRUE(found.isEmpty());
}

TEST_F(WindowProbesTest, TagViewTagsOnlyInAWindowWithSessionAndSideAndFollowsItsWindow) {
  const auto session = newSession(folder(QStringLiteral("Notes")));
  const auto side = makeSide();
  const auto reference = std::make_shared<WorkspaceWindowReference>();
  auto saved = std::make_shared<QString>(QStringLiteral("group"));
  const QUuid identity = QUuid::createUuid();
  platform::SceneWindow* a = make(QStringLiteral("A"), QString());
  platform::SceneWindow* b = make(QStringLiteral("B"), QString());
  // A plain widget outside any scene window, which gives the view a place where there is nothing
  // to tag.
  QWidget loose;
  auto* view = new SessionWindowTag::TagView;
  view->placeOver(loose);

  // No session, or no side: nothing, even in a window.
  view->update(nullptr, side, std::nullopt, reference, identity, bindingTo(saved));
  view->placeOver(*a->contentWidget());
  view->update(session, nullptr, std::nullopt, reference, identity, bindingTo(saved));
  EXPECT_TRUE(a->tabbingIdentifier().isEmpty());
  EXPECT_TRUE(WorkspaceWindows::registry().isEmpty());
  EXPECT_EQ(reference->window, nullptr);

  // Updated before it has a window: nothing until it joins one.
  view->placeOver(loose);
  view->update(session, side, std::nullopt, reference, identity, bindingTo(saved));
  EXPECT_TRUE(WorkspaceWindows::registry().isEmpty());
  EXPECT_EQ(side->window, nullptr);
  // Placement alone applies the values kept from the last update, and it does so before returning,
  // so the checks need no wait.
  view->placeOver(*a->contentWidget());
  EXPECT_EQ(a->tabbingIdentifier(), QStringLiteral("Norvel.workspace"));
  EXPECT_EQ(WorkspaceWindows::session(a), session.get());
  EXPECT_EQ(reference->window, a);
  EXPECT_EQ(side->window, a);

  // Repeated updates and shows: one entry.
  *saved = QStringLiteral("newer group");
  view->update(session, side, std::nullopt, reference, identity, bindingTo(saved));
  ASSERT_TRUE(activate(*a));
  EXPECT_EQ(WorkspaceWindows::registry().size(), 1);
  // The registry stays at one entry while tab restoration hears twice. The later hand-over carries
  // the text set just above, because the binding reads the shared string.
  ASSERT_TRUE(testwait::until([&] { return registrations.size() == 2; }));
  EXPECT_EQ(registrations.last().snapshot, QStringLiteral("newer group"));

  // Moved into another window: registered there, the old entry gone.
  view->placeOver(*b->contentWidget());
  EXPECT_EQ(b->tabbingIdentifier(), QStringLiteral("Norvel.workspace"));
  EXPECT_EQ(WorkspaceWindows::session(b), session.get());
  EXPECT_EQ(WorkspaceWindows::session(a), nullptr);
  EXPECT_EQ(WorkspaceWindows::registry().size(), 1);
  EXPECT_EQ(reference->window, b);
  EXPECT_EQ(side->window, b);
}

TEST_F(WindowProbesTest, DeferredRestorationStepSkipsAWindowRegisteredElsewhereOrClosed) {
  const Tagged moved = tagged(QStringLiteral("Moved"));
  // Done before the event loop runs Moved's queued step, so by then the window belongs to a
  // session other than the tag's.
  WorkspaceWindows::registerWindow(*moved.window, newSession(folder(QStringLiteral("Elsewhere"))), makeSide(),
                                   std::nullopt);
  const Tagged closed = tagged(QStringLiteral("Closed"));
  // Closed while its own step is still queued.
  closed.window->close();
  const Tagged kept = tagged(QStringLiteral("Kept"));

  // The steps run in order: once the kept window's has, the others' have.
  ASSERT_TRUE(testwait::until([&] { return !registrations.isEmpty(); }));
  ASSERT_EQ(registrations.size(), 1);
  EXPECT_EQ(registrations[0].window, kept.window);
}

TEST_F(WindowProbesTest, ClicksPassThroughProbesToTheButtonBeneath) {
  platform::SceneWindow* window = make(QStringLiteral("W"));
  QWidget* content = window->contentWidget();
  auto* layout = new QVBoxLayout(content);
  auto* button = new QPushButton(QStringLiteral("New Document"));
  button->setMinimumHeight(200);
  layout->addWidget(button);
  auto* tag = new SessionWindowTag::TagView;
  tag->placeOver(*content);
  tag->raise();
  NewTabFolder::LookupView* lookup = lookupProbe();
  lookup->placeOver(*content);
  lookup->raise();
  ASSERT_TRUE(activate(*window));
  window->frame()->resize(520, 380);
  // The probes have to follow the content's new size. Were they left smaller, the click could miss
  // them and prove nothing.
  ASSERT_TRUE(testwait::until([&] { return lookup->geometry() == content->rect(); }));
  EXPECT_EQ(tag->geometry(), content->rect());
  EXPECT_EQ(lookup->focusPolicy(), Qt::NoFocus);

  QSignalSpy clicked(button, &QPushButton::clicked);
  const QPoint at = button->mapTo(window->frame(), button->rect().center());
  // childAt skips widgets that are transparent for mouse events, so finding the button means
  // neither raised probe takes the hit.
  ASSERT_EQ(window->frame()->childAt(at), button);
  // The click goes to the native window so that Qt's own hit testing picks the receiver. Sent
  // straight to the button, it would bypass the probes.
  QTest::mouseClick(window->frame()->windowHandle(), Qt::LeftButton, {}, at);
  EXPECT_EQ(clicked.count(), 1);
}

TEST(ToolbarRuleTest, ItemPassesThroughUnchangedAndSymbolsAreDrawn) {
  QAction action;
  platform::ToolbarItem item;
  item.identifier = QStringLiteral("documentBack");
  item.column = platform::ToolbarItem::Column::detail;
  item.placement = platform::ToolbarItem::Placement::navigation;
  item.action = &action;
  item.label = QStringLiteral("Go Back");
  item.symbolName = QStringLiteral("chevron.left");
  item.helpText = QStringLiteral("Go Back");
  item.enabled = false;
  // The item is filled in field by field so that a value lost on the way shows up in the
  // comparison.
  EXPECT_EQ(hideSharedBackground(item), item);

  for (const char* name : {"sidebar.left", "plus", "chevron.left", "folder"}) {
    EXPECT_FALSE(toolbarsymbols::icon(QString::fromLatin1(name)).isNull()) << name;
  }
  // An unknown name yields a null icon, not a placeholder, so isNull tells the two cases apart.
  EXPECT_TRUE(toolbarsymbols::icon(QStringLiteral("no.such.symbol")).isNull());
}

}  // namespace
}  // namespace nv
