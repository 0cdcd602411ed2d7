// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What one line starts with, read from its characters alone: where its
// indentation, its quote marker (">" and at most one space) and its list,
// to-do or heading marker end, and which marker it is. Lines are the
// platform's line ranges; offsets are UTF-16 offsets into the whole text.
#include <QStringView>
#include <vector>

#include "Platform/text/Range.h"

namespace nv {

struct LineMarker {
  class Kind {
   public:
    enum class Tag { heading, todo, none, bullet, ordered };
    // 1 to 6 "#" and a space, or the line's end.
    static Kind heading(int level) { return Kind(Tag::heading, level, false); }
    // A bullet, a space and "[ ]", "[x]" or "[X]", then a space or the line's end.
    static Kind todo(bool checked) { return Kind(Tag::todo, 0, checked); }
    static Kind none() { return Kind(Tag::none, 0, false); }
    // "-", "*" or "+" and a space.
    static Kind bullet() { return Kind(Tag::bullet, 0, false); }
    // 1 to 9 digits, "." or ")", and a space.
    static Kind ordered() { return Kind(Tag::ordered, 0, false); }

    Tag tag() const { return tag_; }
    // The heading's level; 0 for the other kinds.
    int level() const { return level_; }
    // Whether a to-do's box is checked; false for the other kinds.
    bool checked() const { return checked_; }
    friend bool operator==(const Kind&, const Kind&) = default;

   private:
    Kind(Tag tag, int level, bool checked) : tag_(tag), level_(level), checked_(checked) {}
    Tag tag_;
    int level_;
    bool checked_;
  };

  // The line up to its trailing CR, LF and U+2029 units.
  platform::Range content;
  qsizetype indentEnd = 0;
  // After the quote marker; indentEnd without one.
  qsizetype quoteEnd = 0;
  // After the list, to-do or heading marker; quoteEnd without one.
  qsizetype markerEnd = 0;
  Kind kind = Kind::none();

  // Nothing after the markers (spaces, tabs, a bare ">" or "> ").
  bool isBlank() const { return kind.tag() == Kind::Tag::none && content.end() == markerEnd; }

  friend bool operator==(const LineMarker&, const LineMarker&) = default;
};

// The marker of the line `line` (a platform line range, terminator included).
LineMarker lineMarker(QStringView text, platform::Range line);
// The markers of every line `range` touches, in order; at least one.
std::vector<LineMarker> lineMarkers(QStringView text, platform::Range range);
// The lines a line command works on: the non-blank lines of `range`, or its
// first line when all are blank.
std::vector<LineMarker> targetLines(QStringView text, platform::Range range);

}  // namespace nv
