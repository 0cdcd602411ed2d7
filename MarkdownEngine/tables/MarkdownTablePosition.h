// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The table cell at the selection, as the format state reports it.
#include <QtGlobal>

namespace nv {

class MarkdownTableCommand;

struct MarkdownTablePosition {
  // 0 is the header row, 1 the first body row; the delimiter row has no index.
  qint64 row = 0;
  qint64 column = 0;
  // Rows including the header row.
  qint64 rowCount = 0;
  qint64 columnCount = 0;
  // Whether `command` can change the table at this cell; an align to the
  // column's current alignment is allowed and then changes nothing.
  bool allows(const MarkdownTableCommand& command) const;
  friend bool operator==(const MarkdownTablePosition&, const MarkdownTablePosition&) = default;
};

}  // namespace nv
