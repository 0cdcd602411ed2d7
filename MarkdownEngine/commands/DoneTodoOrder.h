// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The lists that done to-dos sink to the bottom of: the items of the list
// around a line, and their order with the done items last. An item runs from
// its marker line to the next item at its level (its line break and deeper
// lines included). Lines in block quotes are never list items here.
#include <QStringView>
#include <optional>
#include <vector>

#include "MarkdownEngine/commands/LineMarker.h"
#include "Platform/text/Range.h"

namespace nv {

// The item ranges of the list holding `line`, in order; none for a blank
// line or a line under no list item.
std::optional<std::vector<platform::Range>> listItemRanges(const LineMarker& line, QStringView text);
// The items with the undone ones first and the done to-dos after them, each
// group in its order; none when that is the order they have.
std::optional<std::vector<platform::Range>> reorderedDoneItems(const std::vector<platform::Range>& items,
                                                               QStringView text);

}  // namespace nv
