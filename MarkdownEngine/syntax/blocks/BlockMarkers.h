// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether a change sits near text that can open or close a block across
// lines: a code fence, a display-math marker or an extension fence. Such a
// change may reshape blocks far from it, so incremental reparsing gives up.
#include <QStringView>
#include <string>
#include <vector>

#include "MarkdownEngine/syntax/extensions/ExtensionRegistry.h"
#include "MarkdownEngine/syntax/scan/TextDifference.h"

namespace nv {

// The change [start, end) of `chars` is widened by three units on each side
// and then to whole lines (ended by LF or CR). Answers true when that region
// holds "```", "$$" or one of `fences` whole, and also when a walk to a line
// boundary would pass more than 4096 units.
bool touchesBlockMarkers(QStringView chars, qsizetype start, qsizetype end, const std::vector<std::u16string>& fences);

// True when an edit may reshape blocks far from it, so that nothing but a
// full parse is right: it touches a fence or math marker in the old or the
// new text, or lies inside what is or may become the front matter.
bool editMayReshapeBlocks(QStringView oldText, QStringView newText, const TextDifference& edit,
                          const ExtensionRegistry& registry);
// True when the edit lies inside what is or may become the front matter.
bool frontMatterMayChange(QStringView oldText, QStringView newText, const TextDifference& edit,
                          const ExtensionRegistry& registry);

}  // namespace nv
