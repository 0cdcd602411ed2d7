// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the blocks of a text differ from those of the text before a change:
// a fence or math marker that came or went pairs the markers after it anew,
// so blocks far from the change may take another kind or extent.
#include <optional>

#include "MarkdownEngine/syntax/model/MarkdownTokens.h"
#include "MarkdownEngine/syntax/scan/TextDifference.h"
#include "Platform/text/Range.h"

namespace nv {

// The stretch of the new text covered by the blocks of `after` that are not
// blocks of `before` carried over `edit` (same kind, same extent, moved by
// the change in length), from the block before the change on. Absent when
// every block of `after` is one of `before`.
std::optional<platform::Range> changedBlockSpan(const BlockList& before, const BlockList& after,
                                                const TextDifference& edit);

}  // namespace nv
