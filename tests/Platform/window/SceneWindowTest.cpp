// SPDX-License-Identifier: GPL-3.0-or-later
// Scene windows in frames that follow their tab groups, closing through
// delegates and the frame, and the window-menu operations.
#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>

#include "Platform/runtime/NotificationCenter.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/WindowDelegate.h"
#include "Platform/window/WindowEnvironment.h"
#include "Platform/window/WindowFrame.h"
#include "Platform/window/WindowTabGroup.h"
#include "tests/support/SceneWindows.h"

namespace nv::platform {
namespace {

using Ordering = WindowTabGroup::Ordering;
using SceneWindowTest = nv::testing::SceneWindowTest;

// Refuses to close while `refuse` holds.
class Refusing : public WindowDelegate {
 public:
  bool refuse = true;
  // Counts each question whatever the answer, so a test can tell a close that was refused from one
  // where the delegate was not consulted at all.
  int asked = 0;
  bool windowShouldClose(SceneWindow&) override {
    ++asked;
    return !refuse;
  }
};

// Lists the titles in the order the frame holds its pages, so one comparison checks both which
// windows are in the frame and how they are ordered.
QStringList titles(const WindowFrame& frame) {
  QStringList list;
  for (const SceneWindow* page : frame.pages()) list.append(page->title());
  return list;
}

// Runs what the next turn of the event loop would do. Deferred deletions are sent explicitly
// because processEvents() on its own leaves them pending, and checks that a closed window or an
// emptied frame is gone rely on them.
void settle() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

TEST_F(SceneWindowTest, IdentifierCountsPerProcessAfterTheScene) {
  SceneWindow* a = make(QStringLiteral("A"));
  SceneWindow* b = make(QStringLiteral("B"));
  EXPECT_TRUE(a->identifier().startsWith(QStringLiteral("workspace-AppWindow-")));
  // The prefix is 20 characters long, so mid(20) is the bare counter: 7 for
  // "workspace-AppWindow-7", and the next window must then give 8. Only the difference is checked,
  // since other windows made in the same process may already have used up numbers.
  EXPECT_EQ(b->identifier().mid(20).toULongLong(), a->identifier().mid(20).toULongLong() + 1);
  EXPECT_EQ(a->frame()->size(), QSize(400, 300));
  EXPECT_NE(a->frame(), b->frame());
  // isHidden() reads the toolbar's own flag, so these checks hold whether or not the frame is on
  // screen.
  EXPECT_TRUE(a->toolBar()->isHidden()) << "no toolbar items yet";
  a->toolBar()->addAction(QStringLiteral("Item"));
  EXPECT_FALSE(a->toolBar()->isHidden());
}

TEST_F(SceneWindowTest, WindowOfFindsTheSceneWindowElseTheTopLevel) {
  SceneWindow* a = make(QStringLiteral("A"));
  auto* label = new QLabel;
  a->setContentWidget(label);
  // The page itself sits inside a frame, so the search has to stop at the scene window; the
  // label's plain top-level widget would be the frame.
  EXPECT_EQ(windowOf(label), a);
  EXPECT_EQ(windowOf(a), a);
  QWidget top;
  auto* child = new QLabel(&top);
  EXPECT_EQ(windowOf(child), &top);
  EXPECT_EQ(windowOf(nullptr), nullptr);
}

TEST_F(SceneWindowTest, GroupGathersInTheFirstWindowsFrameAndKeepsItsGeometry) {
  SceneWindow* a = make(QStringLiteral("A"));
  SceneWindow* b = make(QStringLiteral("B"));
  // The two geometries differ in every number, so the check after the merge shows which frame
  // survived.
  a->frame()->setGeometry(30, 40, 500, 350);
  b->frame()->setGeometry(300, 200, 420, 310);
  // Guarded pointers, because the merge empties b's frame and its deletion has to be observed
  // without touching a dead object.
  QPointer<WindowFrame> frameA = a->frame(), frameB = b->frame();
  a->setSubtitle(QStringLiteral("notes"));

  WindowTabGroup::addTabbedWindow(*a, *b, Ordering::above);
  settle();
  ASSERT_EQ(b->frame(), frameA.data());
  EXPECT_TRUE(frameB.isNull()) << "the emptied frame closed";
  // Ordering::above puts the added window after the one it is added to, and the selection stays
  // with the window that had it.
  EXPECT_EQ(titles(*frameA), (QStringList{"A", "B"}));
  EXPECT_EQ(frameA->geometry(), QRect(30, 40, 500, 350));
  // isVisibleTo() asks whether the bar would show if its frame did, so the frame need not be on
  // screen.
  EXPECT_TRUE(frameA->tabBar()->isVisibleTo(frameA));
  EXPECT_EQ(frameA->selectedPage(), a);
  // The frame's title joins title and subtitle with a dash. B has no subtitle, so once it is
  // selected the title is "B" alone.
  EXPECT_EQ(frameA->windowTitle(), QStringLiteral("A — notes"));

  // The selection follows the group, and the group follows a tab chosen in the bar.
  a->tabGroup()->setSelectedWindow(b);
  EXPECT_EQ(frameA->selectedPage(), b);
  EXPECT_EQ(frameA->windowTitle(), QStringLiteral("B"));
  // Goes the other way round: changing the bar's current tab must reach the group, not just the
  // page on show.
  frameA->tabBar()->setCurrentIndex(0);
  EXPECT_EQ(a->tabGroup()->selectedWindow(), a);
  b->setTitle(QStringLiteral("B2"));
  EXPECT_EQ(frameA->tabBar()->tabText(1), QStringLiteral("B2"));
}

TEST_F(SceneWindowTest, WindowLeavingItsGroupGetsAFrameAtTheOldGeometry) {
  SceneWindow* a = make(QStringLiteral("A"));
  SceneWindow* b = make(QStringLiteral("B"));
  SceneWindow* c = make(QStringLiteral("C"));
  a->frame()->setGeometry(30, 40, 500, 350);
  WindowTabGroup::addTabbedWindow(*a, *b, Ordering::above);
  // C is added to B rather than to A, which gives the order A, B, C.
  WindowTabGroup::addTabbedWindow(*b, *c, Ordering::above);
  WindowFrame* frame = a->frame();
  ASSERT_EQ(titles(*frame), (QStringList{"A", "B", "C"}));
  // Shown before anything leaves, because the frame made for a departing window is expected to
  // copy this one's visibility as well as its geometry.
  frame->show();

  // The first window leaves: the others keep the frame.
  a->tabGroup()->removeWindow(a);
  settle();
  EXPECT_EQ(b->frame(), frame);
  EXPECT_EQ(titles(*frame), (QStringList{"B", "C"}));
  ASSERT_NE(a->frame(), frame);
  EXPECT_EQ(a->frame()->geometry(), QRect(30, 40, 500, 350));
  EXPECT_TRUE(a->frame()->isVisible()) << "shown like the frame it left";

  // The selected window leaves a group of two: the group dissolves and the frame shows the other page.
  b->tabGroup()->setSelectedWindow(c);
  // Two windows are left at this point, B and C. Taking C out dissolves the group, and B stays in
  // the old frame, which hides its tab bar now that it has a single page.
  WindowFrame::moveTabToNewWindow(*c);
  settle();
  EXPECT_EQ(b->tabGroup(), nullptr);
  EXPECT_EQ(titles(*frame), (QStringList{"B"}));
  EXPECT_EQ(frame->selectedPage(), b);
  EXPECT_FALSE(frame->tabBar()->isVisibleTo(frame));
  EXPECT_NE(c->frame(), frame);
}

TEST_F(SceneWindowTest, SelectedWindowRemovedHandsTheSelectionOnAndTheFrameShowsIt) {
  SceneWindow* a = make(QStringLiteral("A"));
  SceneWindow* b = make(QStringLiteral("B"));
  SceneWindow* c = make(QStringLiteral("C"));
  WindowTabGroup::addTabbedWindow(*a, *b, Ordering::above);
  WindowTabGroup::addTabbedWindow(*b, *c, Ordering::above);
  WindowTabGroup* group = a->tabGroup();
  // C is the last of three, so the group survives its removal and the pointer to it can still be
  // used below.
  group->setSelectedWindow(c);
  group->removeWindow(c);
  // There is no settle() before these checks: the frame has to follow the group within
  // removeWindow() itself. Which neighbour is chosen is left open; page, bar index and group only
  // have to agree.
  EXPECT_EQ(a->frame()->selectedPage(), group->selectedWindow());
  EXPECT_EQ(a->frame()->tabBar()->currentIndex(), group->windows().indexOf(group->selectedWindow()));
}

TEST_F(SceneWindowTest, ClosingTheSelectedTabLeavesTheOtherAloneAndSelected) {
  SceneWindow* a = make(QStringLiteral("A"));
  QPointer<SceneWindow> b = make(QStringLiteral("B"));
  WindowTabGroup::addTabbedWindow(*a, *b, Ordering::above);
  WindowFrame* frame = a->frame();
  a->tabGroup()->setSelectedWindow(b);
  // Emits the bar's signal directly, as a click on the close button of the tab at index 1 would.
  frame->tabBar()->tabCloseRequested(1);
  settle();
  EXPECT_TRUE(b.isNull());
  EXPECT_EQ(titles(*frame), (QStringList{"A"}));
  EXPECT_EQ(frame->selectedPage(), a);
  EXPECT_FALSE(frame->tabBar()->isVisibleTo(frame));
  EXPECT_EQ(a->tabGroup(), nullptr);
}

TEST_F(SceneWindowTest, RefusingDelegateKeepsTheWindowOpen) {
  QPointer<SceneWindow> a = make(QStringLiteral("A"));
  Refusing delegate;
  a->setDelegate(&delegate);
  // performClose() puts the question to the delegate and returns whether the window closed.
  // Closing the frame must ask the same delegate, which makes two questions in all.
  EXPECT_FALSE(a->performClose());
  a->frame()->close();  // what the window manager's close button does
  settle();
  ASSERT_FALSE(a.isNull());
  EXPECT_EQ(delegate.asked, 2);
  // A refusal has to leave no closing state behind, or the later attempt with a willing delegate
  // could be mistaken for a repeat.
  EXPECT_FALSE(a->isClosing());

  delegate.refuse = false;
  EXPECT_TRUE(a->performClose());
  settle();
  EXPECT_TRUE(a.isNull());
}

TEST_F(SceneWindowTest, CloseAnnouncesOnceBeforeThePageGoes) {
  QPointer<SceneWindow> a = make(QStringLiteral("A"));
  Refusing delegate;  // close() does not ask
  a->setDelegate(&delegate);
  QList<bool> aliveWhenHeard;
  const auto token = NotificationCenter::defaultCenter().addObserver(
      SceneWindow::willCloseNotification(), a, [&](const Notification& note) {
        EXPECT_EQ(note.object, a.data());
        // Records, for each notification heard, whether the window still existed and still had its
        // frame at that moment.
        aliveWhenHeard.append(!a.isNull() && a->frame() != nullptr);
      });
  QSignalSpy aboutToClose(a.data(), &TabbedWindow::aboutToClose);
  a->close();
  // The second call comes while the window is already closing and waiting for deletion; it must
  // not announce anything again.
  a->close();
  // A single true means the notification was heard once, with the page still in its frame.
  EXPECT_EQ(aliveWhenHeard, QList<bool>{true});
  EXPECT_EQ(aboutToClose.count(), 1);
  EXPECT_EQ(delegate.asked, 0);
  EXPECT_FALSE(a.isNull()) << "deleted on the next turn";
  settle();
  EXPECT_TRUE(a.isNull());
  // The observer captures locals of this test by reference, so it must not stay in the shared
  // center after the test returns.
  NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(SceneWindowTest, FrameCloseStopsAtTheFirstRefusal) {
  QPointer<SceneWindow> a = make(QStringLiteral("A"));
  QPointer<SceneWindow> b = make(QStringLiteral("B"));
  QPointer<SceneWindow> c = make(QStringLiteral("C"));
  WindowTabGroup::addTabbedWindow(*a, *b, Ordering::above);
  WindowTabGroup::addTabbedWindow(*b, *c, Ordering::above);
  QPointer<WindowFrame> frame = a->frame();
  Refusing refusing;
  b->setDelegate(&refusing);
  // The frame closes its pages in tab order: A goes, B refuses, and C is left alone although it
  // has no delegate to object. The frame then stays open with B and C.
  frame->close();
  settle();
  EXPECT_TRUE(a.isNull());
  ASSERT_FALSE(b.isNull());
  ASSERT_FALSE(c.isNull());
  EXPECT_EQ(refusing.asked, 1);
  EXPECT_EQ(titles(*frame), (QStringList{"B", "C"}));

  refusing.refuse = false;
  // The second attempt starts from what is left. B now agrees, C follows, and the emptied frame
  // goes too.
  frame->close();
  settle();
  EXPECT_TRUE(b.isNull());
  EXPECT_TRUE(c.isNull());
  EXPECT_TRUE(frame.isNull());
}

TEST_F(SceneWindowTest, AddTabButtonCallsTheInstalledHandler) {
  SceneWindow* a = make(QStringLiteral("A"));
  SceneWindow* b = make(QStringLiteral("B"));
  WindowTabGroup::addTabbedWindow(*a, *b, Ordering::above);
  WindowFrame* frame = a->frame();
  EXPECT_TRUE(frame->addTabButton()->isHidden());
  QList<SceneWindow*> asked;
  // The handler is set for the class, not for one frame, and a frame that is already open must
  // show its button at once.
  WindowFrame::setNewTabHandler([&](SceneWindow* selected) { asked.append(selected); });
  EXPECT_FALSE(frame->addTabButton()->isHidden());
  a->tabGroup()->setSelectedWindow(b);
  frame->addTabButton()->click();
  EXPECT_EQ(asked, QList<SceneWindow*>{b});
  // Clears the handler because it refers to the local list and would otherwise stay installed for
  // later tests.
  WindowFrame::setNewTabHandler({});
  EXPECT_TRUE(frame->addTabButton()->isHidden());
}

TEST_F(SceneWindowTest, NextAndPreviousTabWrapAround) {
  SceneWindow* a = make(QStringLiteral("A"));
  SceneWindow* b = make(QStringLiteral("B"));
  SceneWindow* c = make(QStringLiteral("C"));
  WindowTabGroup::addTabbedWindow(*a, *b, Ordering::above);
  WindowTabGroup::addTabbedWindow(*b, *c, Ordering::above);
  WindowFrame* frame = a->frame();
  // The selection starts on A at index 0. Previous wraps to C at index 2, next wraps back to A,
  // and one more next reaches B without wrapping.
  frame->selectPreviousTab();
  EXPECT_EQ(a->tabGroup()->selectedWindow(), c);
  frame->selectNextTab();
  EXPECT_EQ(a->tabGroup()->selectedWindow(), a);
  frame->selectNextTab();
  EXPECT_EQ(frame->selectedPage(), b);
}

TEST_F(SceneWindowTest, MergeAllWindowsTakesTheKeyWindowsTabbingIdentifier) {
  SceneWindow* a = make(QStringLiteral("A"));
  SceneWindow* b = make(QStringLiteral("B"));
  // Two windows must stay out of the merge for different reasons: this one has another tabbing
  // identifier, the next one disallows tabbing.
  SceneWindow* other = make(QStringLiteral("Other"), QStringLiteral("Norvel.document"));
  SceneWindow* alone = make(QStringLiteral("Alone"));
  alone->setTabbingMode(SceneWindow::TabbingMode::disallowed);
  SceneWindow* c = make(QStringLiteral("C"));
  // Each activation brings its window to the front, so activating C, Other, Alone, B, A leaves A
  // as key window and the order A, B, Alone, Other, C from front to back. Without the two excluded
  // windows that is A, B, C.
  for (SceneWindow* window : {c, other, alone, b, a}) ASSERT_TRUE(activate(*window));
  ASSERT_EQ(WindowEnvironment::shared().keyWindow(), a);
  WindowFrame::mergeAllWindows();
  settle();
  ASSERT_NE(a->tabGroup(), nullptr);
  EXPECT_EQ(titles(*a->frame()), (QStringList{"A", "B", "C"})) << "front to back";
  EXPECT_EQ(a->tabGroup()->selectedWindow(), a);
  EXPECT_EQ(other->tabGroup(), nullptr);
  EXPECT_EQ(alone->tabGroup(), nullptr);
}

}  // namespace
}  // namespace nv::platform
