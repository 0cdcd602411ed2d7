// SPDX-License-Identifier: GPL-3.0-or-later
// The toolbar section keeper's repair pass and restore step over
// identifier lists, and the keeper in a window following its layout.
#include <gtest/gtest.h>

#include "App/editorwindow/ToolbarSectionKeeper.h"
#include "Platform/files/UserDefaults.h"
#include "Platform/window/ToolbarLayout.h"
#include "tests/support/EventLoopWait.h"

namespace nv {
namespace {

using platform::ToolbarLayout;

// Short names: "|" the split-view separator, "T" the tracking separator, "~" a flexible space.
QStringList keeperIds(std::initializer_list<const char*> names) {
  QStringList ids;
  for (const char* name : names) {
    const QString id = QString::fromUtf8(name);
    // The separator's identifier gets a numbered "-1" suffix, so the lists hold a numbered
    // identifier and not the bare text that splitViewSeparator() returns.
    if (id == u"|") {
      ids.append(ToolbarLayout::splitViewSeparator() + QStringLiteral("-1"));
    } else if (id == u"T") {
      ids.append(ToolbarLayout::trackingSeparator());
    } else if (id == u"~") {
      ids.append(ToolbarLayout::flexibleSpace());
    } else {
      // Any other name is used as the identifier itself, so a misspelt name in a row becomes a
      // different item and not an error.
      ids.append(id);
    }
  }
  return ids;
}

// Each row is a list and its repaired form. In the third row format.italic and format.bold stand
// behind the side column; they move in front of "T" after stylesBar, still italic before bold.
// Where "T" stood last, the old "~" stays where it was and a second one goes between "T" and the
// side column. Without a side column even a misplaced item stays put.
TEST(ToolbarSectionKeeper, RepairPassPutsContentItemsBackAndTheSideColumnBehindItsSeparator) {
  const struct {
    const char* name;
    QStringList before;
    QStringList after;
  } rows[] = {
      {"in order", keeperIds({"sidebar", "|", "stylesBar", "format.bold", "T", "~", "sideColumn"}),
       keeperIds({"sidebar", "|", "stylesBar", "format.bold", "T", "~", "sideColumn"})},
      {"before the split marker", keeperIds({"format.bold", "sidebar", "|", "stylesBar", "T", "~", "sideColumn"}),
       keeperIds({"sidebar", "|", "stylesBar", "format.bold", "T", "~", "sideColumn"})},
      {"after the side column, relative order kept",
       keeperIds({"stylesBar", "T", "~", "sideColumn", "format.italic", "format.bold"}),
       keeperIds({"stylesBar", "format.italic", "format.bold", "T", "~", "sideColumn"})},
      {"no tracking separator", keeperIds({"stylesBar", "sideColumn"}),
       keeperIds({"stylesBar", "T", "~", "sideColumn"})},
      {"tracking separator behind the side column", keeperIds({"stylesBar", "~", "sideColumn", "T"}),
       keeperIds({"stylesBar", "~", "T", "~", "sideColumn"})},
      {"no space between separator and side column", keeperIds({"stylesBar", "T", "sideColumn"}),
       keeperIds({"stylesBar", "T", "~", "sideColumn"})},
      {"no side column: untouched", keeperIds({"sideThing", "format.bold", "T", "stylesBar"}),
       keeperIds({"sideThing", "format.bold", "T", "stylesBar"})},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const QStringList once = ToolbarSectionKeeper::fixSections(row.before, std::nullopt);
    EXPECT_EQ(once, row.after);
    // The result is fed back in because a repair that still moved items in its own output would
    // never settle.
    EXPECT_EQ(ToolbarSectionKeeper::fixSections(once, std::nullopt), once) << "a second pass changes nothing";
  }
}

// The restore step only fills gaps and leaves the items already there in order. In the first row
// newItem goes behind sidebar, and documentForward behind documentBack, since those are the
// closest earlier defaults still present.
TEST(ToolbarSectionKeeper, RestorePutsMissingKeptItemsAfterTheirNearestPresentDefault) {
  // There is no "T" in these defaults, and none appears in the expected lists: adding the tracking
  // separator belongs to the repair pass.
  const QStringList defaults =
      keeperIds({"sidebar", "newItem", "|", "documentBack", "documentForward", "stylesBar", "~", "sideColumn"});
  const struct {
    const char* name;
    QStringList before;
    // Without a value there is nothing to compare against, and the list must come back unchanged.
    std::optional<QStringList> defaults;
    QStringList after;
  } rows[] = {
      {"missing after a present default", keeperIds({"sidebar", "|", "documentBack", "stylesBar", "~", "sideColumn"}),
       defaults,
       keeperIds({"sidebar", "newItem", "|", "documentBack", "documentForward", "stylesBar", "~", "sideColumn"})},
      {"missing side column gets its space",
       keeperIds({"sidebar", "newItem", "|", "documentBack", "documentForward", "stylesBar"}), defaults,
       keeperIds({"sidebar", "newItem", "|", "documentBack", "documentForward", "stylesBar", "~", "sideColumn"})},
      {"space already there",
       keeperIds({"sidebar", "newItem", "|", "documentBack", "documentForward", "stylesBar", "~"}), defaults,
       keeperIds({"sidebar", "newItem", "|", "documentBack", "documentForward", "stylesBar", "~", "sideColumn"})},
      {"no default present: at the start", keeperIds({"format.bold"}), keeperIds({"sidebar", "format.bold"}),
       keeperIds({"sidebar", "format.bold"})},
      {"no defaults", keeperIds({"stylesBar"}), std::nullopt, keeperIds({"stylesBar"})},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ToolbarSectionKeeper::restoreDefaultItems(row.before, row.defaults), row.after);
  }
}

}  // namespace
}  // namespace nv
