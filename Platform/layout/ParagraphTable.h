// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Per-paragraph records of a whole text, laid out or not, kept in chunks of
// a few dozen. Each chunk holds its paragraph count, character length and
// height sum; a Fenwick tree over the chunks gives prefix sums. So finding a
// paragraph by index, character location or y, and shifting everything after
// a change, cost O(log chunks + chunk size); no record stores an absolute
// position.
#include <QtGlobal>
#include <functional>
#include <memory>
#include <vector>

#include "Platform/layout/LayoutFragment.h"

namespace nv::platform {

class ParagraphTable {
 public:
  struct Record {
    qsizetype length = 0;  // terminator included
    qreal height = 0;      // measured, or an estimate
    bool measured = false;
    bool hidden = false;  // the element filter hid it (height 0)
    quint64 lastShown = 0;
    std::unique_ptr<LayoutFragment> fragment;
    // The layout an edit dropped, and what changed since, for the next
    // layout to keep what the edit left alone.
    TypesetReuse reuse;
  };

  qsizetype count() const { return count_; }
  qsizetype totalLength() const;
  qreal totalHeight() const;

  // Replaces the records [first, first + removed) by `records`.
  void replace(qsizetype first, qsizetype removed, std::vector<Record> records);
  void clear();
  // Makes the table hold the records `next` fills in, in text order, until
  // it answers false; `expected` is a guess at their count. Each record is
  // made in its chunk, with no list of the whole text in between.
  void assign(qsizetype expected, const std::function<bool(Record& record)>& next);

  Record& at(qsizetype index);
  const Record& at(qsizetype index) const;
  void setHeight(qsizetype index, qreal height);

  // The paragraph holding `location` (the last one at or past the end); -1 when empty.
  qsizetype indexAtLocation(qsizetype location) const;
  // The first paragraph whose bottom lies below `y` (the last one past the end); -1 when empty.
  qsizetype indexAtY(qreal y) const;
  qsizetype locationOf(qsizetype index) const;
  qreal topOf(qsizetype index) const;
  // Visits the records in text order with their indices.
  void forEach(const std::function<void(qsizetype index, Record& record)>& visit);
  // Visits the records from `first` on, in text order, while `visit`
  // answers true; it may change anything but their lengths and heights.
  void visitFrom(qsizetype first, const std::function<bool(qsizetype index, Record& record)>& visit);
  // Visits the records in text order with their locations; `visit` may change
  // their heights, and each chunk's sums follow once.
  void updateHeights(const std::function<void(qsizetype location, Record& record)>& visit);

 private:
  static constexpr qsizetype chunkTarget = 64;
  struct Chunk {
    std::vector<Record> records;
    qsizetype length = 0;
    qreal height = 0;
  };
  struct Sums {
    qsizetype count = 0;
    qsizetype length = 0;
    qreal height = 0;
  };
  // The chunk holding paragraph `index` and the index's offset in it.
  std::pair<qsizetype, qsizetype> locate(qsizetype index) const;
  Sums prefix(qsizetype chunk) const;  // sums of the chunks before `chunk`
  void add(qsizetype chunk, const Sums& delta);
  void resum(qsizetype chunk);
  void rebuildTree();
  // Makes the table hold `records` alone.
  void fill(std::vector<Record> records);
  // The first paragraph whose running length (or height) passes `target`; the last one past the end.
  qsizetype indexPast(qreal target, bool byHeight) const;

  std::vector<Chunk> chunks_;
  std::vector<Sums> tree_;  // Fenwick tree over chunks_, 1-based
  qsizetype count_ = 0;
};

}  // namespace nv::platform
