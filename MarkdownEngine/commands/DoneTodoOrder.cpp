// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/commands/DoneTodoOrder.h"

#include "MarkdownEngine/configuration/MarkdownListHandler.h"
#include "Platform/text/TextUtil.h"

namespace nv {

namespace {

using platform::Range;

// Works out the items of a list and their order with done to-dos last, reading each line afresh
// from the text. listItemRanges finds an anchor item, widens from it up and down to the list's
// bounds, then cuts that span into items. reorderedDoneItems takes such ranges and needs the same
// text, since they are plain offsets into it.
struct DoneTodoLine {
  LineMarker marker;
  Range line;  // terminator included
  qsizetype level = 0;
  bool isItem = false;
  bool isBlank = false;
};

DoneTodoLine doneTodoLineAt(QStringView text, qsizetype position) {
  DoneTodoLine line;
  line.line = platform::textutil::lineRange(text, Range(position, 0));
  line.marker = lineMarker(text, line.line);
  line.level =
      MarkdownListHandler::indentLevel(text.sliced(line.line.location, line.marker.indentEnd - line.line.location));
  using Tag = LineMarker::Kind::Tag;
  const Tag tag = line.marker.kind.tag();
  // quoteEnd passes indentEnd only when a ">" was read, so the equality rules out quoted lines.
  line.isItem =
      (tag == Tag::todo || tag == Tag::bullet || tag == Tag::ordered) && line.marker.indentEnd == line.marker.quoteEnd;
  line.isBlank = line.marker.isBlank();
  return line;
}

DoneTodoLine doneTodoLineFor(QStringView text, const LineMarker& marker) {
  return doneTodoLineAt(text, marker.content.location);
}

}  // namespace

std::optional<std::vector<Range>> listItemRanges(const LineMarker& marker, QStringView text) {
  const DoneTodoLine start = doneTodoLineFor(text, marker);
  if (start.isBlank) return std::nullopt;

  // The nearest item at or above the line, not deeper than it.
  DoneTodoLine anchor = start;
  // Deeper items and plain lines are passed over; a blank line or the start of the text ends the
  // search without a list.
  while (!(anchor.isItem && anchor.level <= start.level)) {
    if (anchor.line.location == 0) return std::nullopt;
    // One unit before a line's start is the end of the line above, which is enough to find it.
    anchor = doneTodoLineAt(text, anchor.line.location - 1);
    if (anchor.isBlank) return std::nullopt;
  }
  const qsizetype base = anchor.level;

  qsizetype first = anchor.line.location;
  // Deeper lines are crossed without moving `first`, so the list still starts at an item of the
  // base level.
  for (qsizetype position = anchor.line.location; position > 0;) {
    const DoneTodoLine above = doneTodoLineAt(text, position - 1);
    if (above.isBlank || above.level < base) break;
    if (above.level == base) {
      if (!above.isItem) break;
      first = above.line.location;
    }
    position = above.line.location;
  }

  qsizetype end = text.size();
  for (qsizetype position = anchor.line.end(); position < text.size();) {
    const DoneTodoLine below = doneTodoLineAt(text, position);
    if (below.isBlank || below.level < base || (below.level == base && !below.isItem)) {
      end = below.line.location;
      break;
    }
    // A line that does not advance the position would loop forever.
    if (below.line.end() <= position) break;
    position = below.line.end();
  }

  std::vector<Range> items;
  for (qsizetype position = first; position < end;) {
    const DoneTodoLine line = doneTodoLineAt(text, position);
    if (line.isItem && line.level == base) {
      // An item is opened with length 0 and closed when the next begins: in "- a\n- b\n" the first
      // becomes 0 to 4, and the second runs to `end`.
      if (!items.empty()) items.back() = Range::fromBounds(items.back().location, position);
      items.push_back(Range(position, 0));
    }
    if (line.line.end() <= position) break;
    position = line.line.end();
  }
  if (items.empty()) return std::nullopt;
  items.back() = Range::fromBounds(items.back().location, end);
  return items;
}

std::optional<std::vector<Range>> reorderedDoneItems(const std::vector<Range>& items, QStringView text) {
  std::vector<Range> undone;
  std::vector<Range> done;
  for (const Range& item : items) {
    // Only the item's first line decides, so checked children do not make their parent done.
    const DoneTodoLine line = doneTodoLineAt(text, item.location);
    const bool isDone =
        line.isItem && line.marker.kind.tag() == LineMarker::Kind::Tag::todo && line.marker.kind.checked();
    (isDone ? done : undone).push_back(item);
  }
  // Done A, open B, done C become B, A, C.
  undone.insert(undone.end(), done.begin(), done.end());
  if (undone == items) return std::nullopt;
  return undone;
}

}  // namespace nv
