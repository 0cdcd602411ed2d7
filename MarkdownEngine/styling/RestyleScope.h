// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers that keep a restyle to the text that has to be redone: the ranges
// in scope, the tokens meeting a span, and the spelling marks the passes
// clear.
#include <QVariant>
#include <utility>
#include <vector>

#include "MarkdownEngine/syntax/model/MarkdownToken.h"
#include "Platform/text/Range.h"

namespace nv::platform {
class TextStorage;
}

namespace nv {

// A token with its position in the full token list of its parse.
using IndexedToken = std::pair<qsizetype, MarkdownToken>;

// The ranges with characters (found, positive length), each once, in the
// order of their first occurrence.
std::vector<platform::Range> uniqueRanges(const std::vector<platform::Range>& ranges);

// Positions [first, end) of the tokens of `tokens` (sorted by start) that
// end after `lower` and start before `upper`, found by bisection.
std::pair<qsizetype, qsizetype> tokenIndicesOverlapping(const std::vector<IndexedToken>& tokens, qsizetype lower,
                                                        qsizetype upper);

// Sets the spelling state 0 (no marks) over `range` unless `value`, the
// state found there, already is the integer 0.
void resetSpellingState(const QVariant* value, platform::Range range, platform::TextStorage& storage);

}  // namespace nv
