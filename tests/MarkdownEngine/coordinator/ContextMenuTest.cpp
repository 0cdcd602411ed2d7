// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include "tests/support/FormatCoordinatorFixture.h"

namespace nv {
using platform::Range;

namespace {

using ContextMenuTest = nv::test::FormatCoordinatorTest;

QStringList contextMenuTitles(const QMenu& menu) {
  QStringList titles;
  for (const QAction* action : menu.actions()) titles.append(action->text());
  return titles;
}

}  // namespace

TEST_F(ContextMenuTest, RemovesOneFontItemAndLetsTheHostRebuildTheMenu) {
  show(QStringLiteral("some text"), Range(2, 3));
  // A submenu holding the font panel counts as the Font item; only the first goes.
  QMenu menu;
  menu.addAction(QStringLiteral("Cut"));
  QMenu* format = menu.addMenu(QStringLiteral("Format"));
  format->addAction(QStringLiteral("Show Fonts"))->setObjectName(QStringLiteral("orderFrontFontPanel"));
  menu.addMenu(QStringLiteral("Font"));
  const platform::MouseEventInfo event;
  EXPECT_EQ(coordinator.menuForEvent(&view, &menu, event, 4), &menu);
  EXPECT_EQ(contextMenuTitles(menu), (QStringList{"Cut", "Font"}));
  EXPECT_EQ(coordinator.lastContextMenuIndex, 4);

  // The host's menu is the answer; it sees the selected range.
  QMenu hostMenu;
  std::optional<Range> seen;
  coordinator.onBuildContextMenu = [&](QMenu*, Range selected) {
    seen = selected;
    return &hostMenu;
  };
  EXPECT_EQ(coordinator.menuForEvent(&view, &menu, event, 7), &hostMenu);
  EXPECT_EQ(contextMenuTitles(menu), QStringList{"Cut"});
  EXPECT_EQ(seen, Range(2, 3));
  EXPECT_EQ(coordinator.lastContextMenuIndex, 7);
}

}  // namespace nv
