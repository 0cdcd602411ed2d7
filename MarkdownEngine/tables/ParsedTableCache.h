// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Parsed tables by their source text, so that an unchanged table is read
// once: a process-wide cache of the display reading with a content hash for
// each text, bounded by count and evicted oldest stored first (a lookup does
// not refresh an entry). Safe from any thread; parsing runs outside the lock.
#include <QHash>
#include <QString>
#include <QStringView>
#include <deque>
#include <mutex>
#include <optional>

#include "MarkdownEngine/tables/TableDisplayModel.h"

namespace nv {

struct ParsedTableEntry {
  std::optional<MarkdownStyler::ParsedTable> table;  // nothing when the text is no table
  quint64 contentHash = 0;
  friend bool operator==(const ParsedTableEntry&, const ParsedTableEntry&) = default;
};

class ParsedTableCache {
 public:
  explicit ParsedTableCache(qsizetype countLimit);
  ParsedTableCache(const ParsedTableCache&) = delete;
  ParsedTableCache& operator=(const ParsedTableCache&) = delete;

  // 8192 tables; made on first use.
  static ParsedTableCache& shared();

  // The stored reading of `source`, or a fresh one, stored unless another
  // caller stored the same text meanwhile. Texts that are no table are
  // stored too.
  ParsedTableEntry parsedTable(const QString& source);

  bool contains(const QString& source) const;
  qsizetype count() const;

 private:
  const qsizetype countLimit_;
  mutable std::mutex lock_;
  QHash<QString, ParsedTableEntry> entries_;
  std::deque<QString> order_;  // keys, oldest stored first
};

// A 64-bit hash of "table-overlay-v1" followed by `source`, with a fixed
// seed: equal for equal texts within one run of the process.
quint64 tableContentHash(QStringView source);

}  // namespace nv

namespace nv::MarkdownStyler {

// The shared cache's reading of a table token's text.
ParsedTableEntry parsedTable(const QString& source);

}  // namespace nv::MarkdownStyler
