// SPDX-License-Identifier: GPL-3.0-or-later
// Tab placement on scene windows: the placed window's page moves into its
// anchor's frame, a tab the user drags reorders the group as a user action,
// and a tab moved out gets its own frame.
#include <gtest/gtest.h>

#include <QTabBar>
#include <QTest>

#include "Editor/workspaceui/NativeTabPlacement.h"
#include "Platform/runtime/CurrentEvent.h"
#include "Platform/window/WindowTabGroup.h"
#include "tests/support/SceneWindows.h"

namespace nv {
namespace {

using platform::InputEventType;
using platform::SceneWindow;
using platform::WindowFrame;
using SceneWindowPlacementTest = nv::testing::SceneWindowTest;

// Takes one page through three placements and checks the frames after each: joined to another
// window's frame as a tab, dragged to the front with simulated mouse input, then split off again.
// The helper reads page titles in frame order, so a step can be compared with a literal list. The
// steps build on each other: the drag needs the two-tab frame that the placement leaves, and the
// split needs page c still in it.
QStringList titles(const WindowFrame& frame) {
  QStringList list;
  for (const SceneWindow* page : frame.pages()) list.append(page->title());
  return list;
}

TEST_F(SceneWindowPlacementTest, PlacedTabIsDraggedThenMovedToANewWindow) {
  platform::CurrentEvent::instance();
  SceneWindow* a = make(QStringLiteral("A"));
  SceneWindow* b = make(QStringLiteral("B"));
  SceneWindow* c = make(QStringLiteral("C"));
  QPointer<WindowFrame> frameOfC = c->frame();

  NativeTabPlacement::apply(*c, a, true);
  // Pending deleteLater requests are delivered by hand, as no event loop is running here; the
  // check that C's old frame is gone depends on it.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  WindowFrame* frame = a->frame();
  ASSERT_EQ(c->frame(), frame);
  EXPECT_EQ(titles(*frame), (QStringList{"A", "C"}));
  EXPECT_EQ(frame->selectedPage(), c);
  EXPECT_TRUE(frame->tabBar()->isVisibleTo(frame));
  EXPECT_TRUE(frameOfC.isNull());
  EXPECT_EQ(titles(*b->frame()), QStringList{"B"});

  frame->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
  platform::WindowTabGroup* group = a->tabGroup();
  std::optional<InputEventType> during;
  // The type is stored while the order changes, because the drag is over by the time the checks
  // run.
  QObject::connect(group, &platform::WindowTabGroup::windowsChanged, frame,
                   [&] { during = platform::CurrentEvent::instance().type(); });
  QTabBar* bar = frame->tabBar();
  const QPoint from = bar->tabRect(1).center();
  const QPoint to(bar->tabRect(0).left() + 4, from.y());
  QTest::mousePress(bar, Qt::LeftButton, {}, from);
  // Ten small steps make this a drag; the last one lands exactly on the target.
  for (int step = 1; step <= 10; ++step) QTest::mouseMove(bar, from + (to - from) * step / 10);
  QTest::mouseRelease(bar, Qt::LeftButton, {}, to);
  QCoreApplication::processEvents();
  EXPECT_EQ(group->windows(), (QList<platform::TabbedWindow*>{c, a}));
  EXPECT_EQ(titles(*frame), (QStringList{"C", "A"}));
  EXPECT_EQ(during, InputEventType::leftMouseDragged);

  WindowFrame::moveTabToNewWindow(*c);
  QCoreApplication::processEvents();
  EXPECT_NE(c->frame(), frame);
  EXPECT_TRUE(c->frame()->isVisible());
  EXPECT_EQ(titles(*frame), QStringList{"A"});
  EXPECT_FALSE(frame->tabBar()->isVisibleTo(frame));
}

}  // namespace
}  // namespace nv
