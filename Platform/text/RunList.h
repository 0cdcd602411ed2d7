// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The attribute runs of an AttributedString: (length, dictionary) pairs that
// tile the text, kept in chunks of a few dozen runs with the start offset of
// every chunk, so a lookup is a binary search plus a short scan and an edit
// rewrites only the chunks it touches. Adjacent runs always differ, so every
// run is the longest stretch of its dictionary.
#include <vector>

#include "Platform/text/AttributeDict.h"
#include "Platform/text/Range.h"

namespace nv::platform {

class RunList {
 public:
  struct Run {
    qsizetype length = 0;
    AttributeDict attributes;
    friend bool operator==(const Run&, const Run&) = default;
  };

  // Where a run sits: its chunk, its index in the chunk and its first unit.
  struct Cursor {
    size_t chunk = 0;
    size_t run = 0;
    qsizetype start = 0;
  };

  qsizetype length() const { return length_; }
  bool isEmpty() const { return length_ == 0; }
  qsizetype runCount() const;

  // The run holding `index`, 0 <= index < length().
  Cursor find(qsizetype index) const;
  // A cursor that find, next or previous gave since the last replace.
  const Run& at(const Cursor& cursor) const {
    Q_ASSERT(cursor.chunk < chunks_.size() && cursor.run < chunks_[cursor.chunk].runs.size());
    return chunks_[cursor.chunk].runs[cursor.run];
  }
  Range rangeOf(const Cursor& cursor) const { return Range(cursor.start, at(cursor).length); }
  // Step to the neighbouring run; false (cursor unchanged) at either end.
  bool next(Cursor& cursor) const;
  bool previous(Cursor& cursor) const;

  // The runs over [start, end), cut at both ends.
  std::vector<Run> slice(qsizetype start, qsizetype end) const;
  std::vector<Run> runs() const { return slice(0, length_); }

  // Replaces the units [start, end) by `runs`, whatever their total length;
  // equal neighbours are merged and empty runs dropped.
  void replace(qsizetype start, qsizetype end, std::vector<Run> runs);

 private:
  struct Chunk {
    qsizetype length = 0;
    std::vector<Run> runs;
  };
  size_t chunkAt(qsizetype index) const;
  void restartFrom(size_t chunk);

  std::vector<Chunk> chunks_;
  std::vector<qsizetype> chunkStarts_;  // one per chunk, always current
  qsizetype length_ = 0;
};

}  // namespace nv::platform
