// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/tables/TableIntrinsicWidthCache.h"

#include <QFont>
#include <algorithm>

#include "Platform/graphics/Color.h"
#include "Platform/text/ParagraphStyle.h"

namespace nv {

using platform::AttrKey;

namespace {

// Answers a table's column widths from memory when the same source, column count and styled cells
// come back, and otherwise calls the measuring function. widths() first copies the cells into a
// snapshot, which also decides whether they can be kept; it then looks up the key, compares the
// cells, and on a mismatch measures and hands the result to insert(). The map, the insertion
// queue, the counters and the generation share one lock, which is not held while cells are
// compared or measured.
bool isNumber(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
      return true;
    default:
      return false;
  }
}

}  // namespace

TableIntrinsicWidthCache::TableIntrinsicWidthCache(qint64 countLimit, qint64 costLimit, qint64 entryCostLimit)
    : countLimit_(countLimit), costLimit_(costLimit), entryCostLimit_(entryCostLimit) {
  // qFatal() ends the program, so the cost arithmetic below can count on limits of zero or more.
  if (countLimit < 0 || costLimit < 0 || entryCostLimit < 0) qFatal("TableIntrinsicWidthCache: a negative limit");
}

TableIntrinsicWidthCache& TableIntrinsicWidthCache::shared() {
  static TableIntrinsicWidthCache cache(128, 4 * 1024 * 1024, 256 * 1024);
  return cache;
}

TableIntrinsicWidthCache::Statistics TableIntrinsicWidthCache::statistics() const {
  // Copied under the lock, so the counters in one answer belong to the same moment.
  std::lock_guard guard(lock_);
  return counters_;
}

TableIntrinsicWidthCache::Widths TableIntrinsicWidthCache::measured(qsizetype columnCount,
                                                                    const Measure& measure) const {
  Widths widths = measure();
  if (widths.minWidths.size() != columnCount || widths.maxWidths.size() != columnCount) {
    qFatal("TableIntrinsicWidthCache: the measuring function answered the wrong number of widths");
  }
  return widths;
}

TableIntrinsicWidthCache::Widths TableIntrinsicWidthCache::widths(const QString& source, qsizetype columnCount,
                                                                  const Cells& cells, bool bypass,
                                                                  const Measure& measure) {
  std::optional<Snapshot> snapshot;
  if (!bypass && countLimit_ > 0) {
    // The smaller limit is the budget, so an entry that passes fits the whole cache once enough
    // old ones are evicted.
    snapshot = makeSnapshot(source, columnCount, cells, std::min(costLimit_, entryCostLimit_));
  }
  if (!snapshot) {
    {
      std::lock_guard guard(lock_);
      ++counters_.bypasses;
      ++counters_.measurements;
    }
    return measured(columnCount, measure);
  }

  // A copy of its own, so that the key never shares a buffer the caller may change.
  const Bucket key{QString(source.constData(), source.size()), columnCount};
  quint64 generation = 0;
  std::optional<Entry> found;
  {
    std::lock_guard guard(lock_);
    generation = generation_;
    // The entry is copied out, so its cells can be compared without the lock even if another
    // thread evicts it.
    if (const auto entry = entries_.constFind(key); entry != entries_.cend()) found = *entry;
  }
  // Equal source can carry other styling, such as another font, so a matching key is not enough. A
  // mismatch counts as a miss, and insert() then replaces the entry.
  if (found && found->snapshot.cells == snapshot->cells) {
    std::lock_guard guard(lock_);
    if (generation_ == generation) ++counters_.hits;
    return found->widths;
  }
  {
    std::lock_guard guard(lock_);
    if (generation_ == generation) {
      ++counters_.misses;
      ++counters_.measurements;
    }
  }
  // Two threads that miss the same key both measure; the later insert() replaces the earlier
  // entry.
  Widths widths = measured(columnCount, measure);
  std::lock_guard guard(lock_);
  insert(key, std::move(*snapshot), widths, generation);
  return widths;
}

std::optional<TableIntrinsicWidthCache::Snapshot> TableIntrinsicWidthCache::makeSnapshot(const QString& source,
                                                                                         qsizetype columnCount,
                                                                                         const Cells& cells,
                                                                                         qint64 maxCost) {
  // Limits are tested by dividing or subtracting before anything is added, so huge sizes cannot
  // overflow the sum. With 262144 to spend, a source of 100 units and 3 columns costs 200 + 48 =
  // 248.
  if (maxCost / 2 < source.size() || maxCost / 16 < columnCount) return std::nullopt;
  qint64 cost = 2 * source.size();
  if (maxCost - cost < 16 * columnCount) return std::nullopt;
  cost += 16 * columnCount;

  Snapshot snapshot;
  for (const auto& row : cells) {
    if (maxCost - cost < 64) return std::nullopt;
    cost += 64;
    QList<platform::AttributedString> copiedRow;
    // Cells beyond the column count are neither charged nor compared; a shorter row stays short.
    const qsizetype taken = std::min<qsizetype>(row.size(), columnCount);
    for (qsizetype c = 0; c < taken; ++c) {
      const platform::AttributedString& cell = row[c];
      if (maxCost - cost < 64) return std::nullopt;
      cost += 64;
      if ((maxCost - cost) / 2 < cell.length()) return std::nullopt;
      cost += 2 * cell.length();
      platform::AttributedString copy(cell.string());
      qsizetype at = 0;
      for (const auto& run : cell.runs()) {
        if (maxCost - cost < 128) return std::nullopt;
        cost += 128;
        platform::AttributeDict copied;
        for (const auto& [attribute, value] : run.attributes) {
          if (attribute == AttrKey::paragraphStyle) {
            const auto style = run.attributes.get<platform::ParagraphStyle>(attribute);
            // Tab stops are charged on top of the run: one with 3 stops costs 128 + 192 = 320.
            const auto tabs = style ? qint64(style->tabStops.size()) : 0;
            if ((maxCost - cost) / 64 < tabs) return std::nullopt;
            cost += 64 * tabs;
          }
          const auto copiedValue = snapshotValue(value, attribute);
          // One refused attribute gives up the whole table. Dropping it instead would let cells
          // that differ only in that attribute share widths.
          if (!copiedValue) return std::nullopt;
          copied = copied.with(attribute, *copiedValue);
        }
        // Runs carry only their lengths, so `at` adds them up to place each one in the copy.
        if (!copied.isEmpty()) copy.setAttributes(copied, platform::Range(at, run.length));
        at += run.length;
      }
      copiedRow.append(copy);
    }
    snapshot.cells.append(copiedRow);
  }
  snapshot.cost = cost;
  return snapshot;
}

// Works as a list of accepted attributes: a value is kept only when its type is the one expected
// for its key, and any other key answers nothing.
std::optional<QVariant> TableIntrinsicWidthCache::snapshotValue(const QVariant& value, AttrKey key) {
  if (key == AttrKey::font) {
    if (value.metaType() == QMetaType::fromType<QFont>()) return value;
  } else if (key == AttrKey::foregroundColor || key == AttrKey::backgroundColor || key == AttrKey::underlineColor ||
             key == AttrKey::strikethroughColor) {
    if (value.metaType() == QMetaType::fromType<platform::Color>()) return value;
  } else if (key == AttrKey::kern || key == AttrKey::underlineStyle || key == AttrKey::strikethroughStyle) {
    if (isNumber(value)) return value;
  } else if (key == AttrKey::paragraphStyle) {
    // Our paragraph styles have no text lists, blocks or tab options: every one is kept.
    if (value.metaType() == QMetaType::fromType<platform::ParagraphStyle>()) return value;
  }
  return std::nullopt;
}

void TableIntrinsicWidthCache::insert(const Bucket& key, Snapshot snapshot, const Widths& widths, quint64 generation) {
  if (generation_ != generation) return;
  if (const auto old = entries_.constFind(key); old != entries_.cend()) {
    // The cost is read before erase(), which invalidates the iterator. The key also leaves the
    // queue, so that it is queued once and goes to the back as the newest.
    counters_.retainedCost -= old->snapshot.cost;
    entries_.erase(old);
    order_.erase(std::remove(order_.begin(), order_.end(), key), order_.end());
  }
  const qint64 cost = snapshot.cost;
  // Makes room before inserting: with a count limit of 128 and 128 entries held, one goes first.
  // Hits do not move a key in the queue.
  while (!order_.empty() && (entries_.size() >= countLimit_ || counters_.retainedCost + cost > costLimit_)) {
    const Bucket oldest = order_.front();
    order_.pop_front();
    if (const auto entry = entries_.constFind(oldest); entry != entries_.cend()) {
      counters_.retainedCost -= entry->snapshot.cost;
      entries_.erase(entry);
    }
  }
  entries_.insert(key, Entry{std::move(snapshot), widths});
  order_.push_back(key);
  counters_.retainedCost += cost;
  counters_.entryCount = entries_.size();
}

}  // namespace nv
