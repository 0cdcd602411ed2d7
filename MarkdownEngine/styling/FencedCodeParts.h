// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The parts of a fenced code block's source: the opening fence line, the
// code between the fences, the closing fence and the language name.
#include <QString>
#include <QStringView>
#include <optional>

#include "Platform/text/Range.h"

namespace nv {

struct FencedCodeParts {
  // From the block's start to the end of the backticks opening its last
  // line (to the last line's start when it opens with none).
  platform::Range codeRange;
  // The first line with its line feed; the whole block when it has none.
  platform::Range openingLine;
  // From the end of the opening line to the start of the last line; never negative.
  platform::Range body;
  // The backticks opening the last line; empty when there are none.
  platform::Range closingFence;
  // What follows the first three units of an opening line of four or more,
  // trimmed; absent when that is empty.
  std::optional<QString> language;
  friend bool operator==(const FencedCodeParts&, const FencedCodeParts&) = default;
};

// The parts of the code block over `block` in `text`.
FencedCodeParts fencedCodeParts(platform::Range block, QStringView text);

}  // namespace nv
