// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The numbers ordered list items show: each run of items at one indent
// counts on from its first written number, picking up the count from the
// list lines above when the restyled blocks start inside a list.
#include <QHash>
#include <QString>
#include <vector>

namespace nv {
class BlockNode;
}

namespace nv::MarkdownASTStyler {

// Display number of each numbered ordered item of `blocks`, by the location
// of its marker. A count stops at the largest integer: the item after it
// shows its own written number.
QHash<qsizetype, qint64> orderedDisplayNumbers(const std::vector<BlockNode>& blocks, const QString& ns);
// The next number at each indent (length of a line's leading white space),
// rebuilt from the list lines directly above the line holding `location`.
QHash<qsizetype, qint64> numberingContext(qsizetype location, const QString& ns);

}  // namespace nv::MarkdownASTStyler
