// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The measured column widths of recently drawn tables, keyed by the table's
// source and column count and reused only while the cells' styled text is
// exactly as it was measured. Bounded by count and by an estimated cost in
// bytes, evicted in insertion order. Safe from any thread; the measuring
// function never runs under the lock.
#include <QHash>
#include <QList>
#include <QString>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

#include "Platform/text/AttributedString.h"

namespace nv {

class TableIntrinsicWidthCache {
 public:
  struct Widths {
    QList<double> minWidths;  // one per column
    QList<double> maxWidths;
    bool operator==(const Widths&) const = default;
  };

  struct Statistics {
    qint64 hits = 0;
    qint64 misses = 0;
    qint64 bypasses = 0;
    qint64 measurements = 0;
    qint64 entryCount = 0;
    qint64 retainedCost = 0;  // of the snapshots held
    bool operator==(const Statistics&) const = default;
  };

  // Rows of cells, the header row first.
  using Cells = QList<QList<platform::AttributedString>>;
  using Measure = std::function<Widths()>;

  // No limit may be negative; a count limit of 0 stores nothing.
  TableIntrinsicWidthCache(qint64 countLimit, qint64 costLimit, qint64 entryCostLimit);

  // 128 tables, 4 MiB in all, 256 KiB a table; made on first use.
  static TableIntrinsicWidthCache& shared();

  // The widths of the table, from the cache or from one call of `measure`,
  // which must answer `columnCount` widths in each list. `bypass` skips the
  // cache, and so do cells too costly to keep or with attributes other than
  // fonts, colours, kerning, line styles and paragraph styles.
  Widths widths(const QString& source, qsizetype columnCount, const Cells& cells, bool bypass, const Measure& measure);

  Statistics statistics() const;

 private:
  struct Bucket {
    QString source;
    qsizetype columnCount = 0;
    bool operator==(const Bucket&) const = default;
  };
  friend size_t qHash(const Bucket& bucket, size_t seed) { return qHashMulti(seed, bucket.source, bucket.columnCount); }

  struct Snapshot {
    Cells cells;
    qint64 cost = 0;
  };
  struct Entry {
    Snapshot snapshot;
    Widths widths;
  };

  static std::optional<Snapshot> makeSnapshot(const QString& source, qsizetype columnCount, const Cells& cells,
                                              qint64 maxCost);
  static std::optional<QVariant> snapshotValue(const QVariant& value, platform::AttrKey key);
  Widths measured(qsizetype columnCount, const Measure& measure) const;
  // Under the lock; nothing when the generation moved on meanwhile.
  void insert(const Bucket& key, Snapshot snapshot, const Widths& widths, quint64 generation);

  const qint64 countLimit_;
  const qint64 costLimit_;
  const qint64 entryCostLimit_;
  mutable std::mutex lock_;
  QHash<Bucket, Entry> entries_;
  std::deque<Bucket> order_;
  Statistics counters_;
  quint64 generation_ = 0;
};

}  // namespace nv
