// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <memory>

#include "Platform/window/WindowTabGroup.h"
#include "tests/support/WidgetTabbedWindow.h"

namespace nv::platform {
namespace {

using nv::testing::WidgetTabbedWindow;
using Ordering = WindowTabGroup::Ordering;

TEST(WindowTabGroup, GroupsFormAndDissolve) {
  WidgetTabbedWindow a(QStringLiteral("A")), b(QStringLiteral("B")), c(QStringLiteral("C"));
  EXPECT_EQ(a.tabGroup(), nullptr) << "a lone window has no group";
  // Installed before the first grouping, so the single signal expected below is the one for
  // joining.
  QSignalSpy bChanged(&b, &TabbedWindow::tabGroupChanged);

  WindowTabGroup::addTabbedWindow(a, b, Ordering::above);
  WindowTabGroup* group = a.tabGroup();
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(b.tabGroup(), group);
  // Ordering::above inserts after the given window, giving A, B. Ordering::below inserts before
  // it, so adding C below A gives C, A, B.
  EXPECT_EQ(group->windows(), (QList<TabbedWindow*>{&a, &b}));
  EXPECT_EQ(group->selectedWindow(), &a);
  EXPECT_EQ(bChanged.count(), 1);

  WindowTabGroup::addTabbedWindow(a, c, Ordering::below);
  EXPECT_EQ(group->windows(), (QList<TabbedWindow*>{&c, &a, &b}));
  // C is already a member, so this moves it instead of listing it twice. The index 99 lies beyond
  // the end and is taken as the last position.
  group->insertWindow(&c, 99);
  EXPECT_EQ(group->windows(), (QList<TabbedWindow*>{&a, &b, &c}));

  QSignalSpy selection(group, &WindowTabGroup::selectedWindowChanged);
  group->setSelectedWindow(&c);
  // Selecting the window that is already selected must stay silent, so two calls give one signal.
  group->setSelectedWindow(&c);
  EXPECT_EQ(selection.count(), 1);
  group->removeWindow(&c);
  EXPECT_EQ(c.tabGroup(), nullptr);
  // C was last at index 2, so the selection passes to B, the window before it.
  EXPECT_EQ(group->selectedWindow(), &b) << "the neighbour takes the selection";

  QSignalSpy aChanged(&a, &TabbedWindow::tabGroupChanged);
  group->removeWindow(&b);
  EXPECT_EQ(a.tabGroup(), nullptr) << "a group left with one window dissolves";
  EXPECT_EQ(b.tabGroup(), nullptr);
  // The spy was created after A had joined, so its one signal comes from the group dissolving
  // around it.
  EXPECT_EQ(aChanged.count(), 1);
}

TEST(WindowTabGroup, AClosedWindowLeavesItsGroup) {
  WidgetTabbedWindow a(QStringLiteral("A")), b(QStringLiteral("B"));
  auto c = std::make_unique<WidgetTabbedWindow>(QStringLiteral("C"));
  WindowTabGroup::addTabbedWindow(a, b, Ordering::above);
  WindowTabGroup::addTabbedWindow(b, *c, Ordering::above);
  WindowTabGroup* group = a.tabGroup();
  group->setSelectedWindow(c.get());
  QSignalSpy closing(c.get(), &TabbedWindow::aboutToClose);
  // Closing announces the departure; the object itself is destroyed only by the reset below. Two
  // members remain, so the group pointer can still be used.
  c->widget().close();
  EXPECT_EQ(closing.count(), 1);
  c.reset();
  EXPECT_EQ(group->windows(), (QList<TabbedWindow*>{&a, &b}));
  EXPECT_EQ(group->selectedWindow(), &b);

  // Joining another group leaves the old one.
  WidgetTabbedWindow d(QStringLiteral("D"));
  WindowTabGroup::addTabbedWindow(d, b, Ordering::above);
  EXPECT_EQ(a.tabGroup(), nullptr);
  // B moves over and is listed once in D's group. A is left alone, which dissolves the old group.
  EXPECT_EQ(d.tabGroup()->windows(), (QList<TabbedWindow*>{&d, &b}));
}

}  // namespace
}  // namespace nv::platform
