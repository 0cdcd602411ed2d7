// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One line of a list node: its marker, number, task box, indent and the
// inline content after them. Ranges are in document positions.
#include <QtGlobal>
#include <optional>
#include <vector>

#include "MarkdownEngine/syntax/model/InlineNode.h"
#include "Platform/text/Range.h"

namespace nv {

struct ListItem {
  // The item's line, terminator included.
  platform::Range range;
  // The bullet, or the digits and the one delimiter after them.
  platform::Range marker;
  // Every marker that is not a bullet.
  bool ordered = false;
  // The marker's digits (at most nine read); 0 when there are none. Absent for bullets.
  std::optional<qint64> number;
  // "[ ]", "[x]" or "[X]" right after the marker.
  std::optional<platform::Range> checkbox;
  bool checked = false;
  // Spaces and tabs before the marker, a tab counting as one.
  qint64 indent = 0;
  // After marker, task box and their separators, without the terminator.
  platform::Range contentRange;
  std::vector<InlineNode> inlines;

  friend bool operator==(const ListItem&, const ListItem&) = default;
};

}  // namespace nv
