// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finding where a directive's argument list or body closes.
#include <QtGlobal>
#include <optional>
#include <vector>

namespace nv {

// The position of the unit in units[start, end) that closes a group opened
// right before `start` with `open` (nesting counts), or nothing when a line
// break or `end` comes first. Quoted parts and units escaped by an odd run
// of backslashes do not count.
std::optional<qsizetype> closingGroupUnit(const char16_t* units, qsizetype start, qsizetype end, char16_t open,
                                          char16_t close);

// closingGroupUnit for many opening units of one text, each line walked
// about once however many groups open on it: a walk from one opening unit
// pairs every opening unit it meets outside quotes with its closer, and a
// later group that opens there closes where that walk says.
class ClosingGroupUnits {
 public:
  // `units` must outlive this object.
  ClosingGroupUnits(const char16_t* units, qsizetype end, char16_t open, char16_t close)
      : units_(units), end_(end), open_(open), close_(close) {}

  // closingGroupUnit(units, openAt + 1, end, open, close), where the unit at
  // `openAt` is the opening one.
  std::optional<qsizetype> closing(qsizetype openAt);

 private:
  struct Pair {
    qsizetype open;
    qsizetype close;  // -1 when the line or the text ends first
  };
  struct Walk {
    qsizetype from;
    qsizetype to;             // the line break or end it stopped at
    std::vector<Pair> pairs;  // by position of the opening unit
  };

  const char16_t* units_;
  qsizetype end_;
  char16_t open_;
  char16_t close_;
  std::vector<Walk> walks_;  // by starting position
};

}  // namespace nv
