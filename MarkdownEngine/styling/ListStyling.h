// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// List items: a hanging indent that lines wrapped lines up with the item's
// text, bullets and renumbered markers drawn over their hidden source, task
// boxes drawn in place of "[ ]" and done tasks struck through. Source the
// caret is on stays as typed.
#include <optional>

#include "MarkdownEngine/styling/AttributeRun.h"
#include "Platform/text/Range.h"

namespace nv {
struct ListItem;
}

namespace nv::MarkdownASTStyler {

struct Ctx;

// `displayNumber` is the number the item shows; `isLast` whether it ends its list.
void styleListItem(const ListItem& item, std::optional<qint64> displayNumber, bool isLast, const Ctx& ctx,
                   AttributeRuns& runs);
// Hides the marker and box of a task item (the box keeps its state for the
// drawing) and strikes a done task through from after its box.
void styleTaskItem(const ListItem& item, platform::Range checkbox, const Ctx& ctx, AttributeRuns& runs);

}  // namespace nv::MarkdownASTStyler
