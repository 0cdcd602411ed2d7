// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/styling/OrderedDisplayNumbers.h"

#include <QRegularExpression>
#include <limits>

#include "MarkdownEngine/syntax/model/BlockNode.h"
#include "Platform/text/TextUtil.h"

namespace nv::MarkdownASTStyler {

namespace {

using platform::Range;
using Counters = QHash<qsizetype, qint64>;

// Works out the number each ordered list item displays, which may differ from the number written
// in the source. A map from indent to next number is the shared state: a numbered item takes its
// value and moves it on by one, an unnumbered item ends the run at its indent, and both drop the
// deeper indents. orderedDisplayNumbers walks the parsed blocks in document order. Where the walk
// can't know what stands above an item, numberingContext rebuilds the map from the raw text using
// this pattern.
const QRegularExpression& listLinePattern() {
  static const QRegularExpression pattern(QStringLiteral(R"(^\s*((?:(\d+)[.)]|[-•*+])(?:\s+\[[ xX]\])?\s+))"));
  Q_ASSERT(pattern.isValid());
  return pattern;
}

bool isBlank(QStringView text) {
  for (QChar c : text)
    if (!c.isSpace()) return false;
  return true;
}

void dropDeeper(Counters& counters, qsizetype indent) {
  for (auto it = counters.begin(); it != counters.end();) it = it.key() > indent ? counters.erase(it) : std::next(it);
}

// Shows `written` or the running count at `indent`; the count goes on by
// one unless it has reached the largest integer.
qint64 count(Counters& counters, qsizetype indent, qint64 written) {
  const qint64 shown = counters.value(indent, written);
  if (shown == std::numeric_limits<qint64>::max())
    counters.remove(indent);
  else
    counters[indent] = shown + 1;
  return shown;
}

}  // namespace

Counters numberingContext(qsizetype location, const QString& ns) {
  if (location < 1 || location > ns.size()) return {};
  struct Line {
    qsizetype indent;
    std::optional<qint64> number;
  };
  std::vector<Line> lines;
  qsizetype lineStart = platform::textutil::lineRange(ns, Range(location, 0)).location;
  // Walks upwards one line per turn: lineStart - 1 lies in the line above, so lineStart shrinks
  // until it reaches 0.
  while (lineStart > 0) {
    const Range line = platform::textutil::lineRange(ns, Range(lineStart - 1, 0));
    lineStart = line.location;
    const QStringView text = QStringView(ns).mid(line.location, line.length);
    if (isBlank(text)) continue;
    const QRegularExpressionMatch match = listLinePattern().match(text.toString());
    // Blank lines don't end a list, but the first other line without a list marker does.
    if (!match.hasMatch()) break;
    Line recorded{match.capturedStart(1), std::nullopt};
    if (match.hasCaptured(2)) {
      bool ok = false;
      const qint64 number = match.capturedView(2).toLongLong(&ok);
      // Digits too large for qint64 leave the number unset, so the line ends the run at its indent
      // as a bullet does.
      if (ok) recorded.number = number;
    }
    lines.push_back(recorded);
  }

  Counters counters;
  // The lines were gathered bottom up, so they are replayed in reverse. Lines "3. a" and "3. b" at
  // indent 0 store 4 and then 5, and the next item there shows 5.
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    if (line->number)
      count(counters, line->indent, *line->number);
    else
      counters.remove(line->indent);
    dropDeeper(counters, line->indent);
  }
  return counters;
}

QHash<qsizetype, qint64> orderedDisplayNumbers(const std::vector<BlockNode>& blocks, const QString& ns) {
  QHash<qsizetype, qint64> result;
  Counters counters;
  bool needsContext = true;
  qsizetype position = 0;
  for (size_t b = 0; b < blocks.size(); ++b) {
    const BlockNode& block = blocks[b];
    const Range range = block.range();
    // Text that no block covers breaks a list unless it is blank. The counts are then dropped and
    // the next numbered item reads its context from the text.
    if (b > 0 && position < range.location &&
        !isBlank(QStringView(ns).mid(position, std::min(range.location, ns.size()) - position))) {
      counters.clear();
      needsContext = true;
    }
    switch (block.tag()) {
      case BlockNode::Tag::list: {
        qsizetype previousEnd = range.location;
        for (const ListItem& item : block.items()) {
          const bool numbered = item.ordered && item.number;
          // A gap before an item means the running counts may have missed lines, so they are
          // rebuilt from the text above the item or, for an unnumbered item, emptied.
          if (previousEnd < item.range.location) {
            needsContext = true;
            counters = numbered ? numberingContext(item.marker.location, ns) : Counters();
          } else if (numbered && needsContext) {
            counters = numberingContext(item.marker.location, ns);
          }
          const qsizetype indent = item.indent;
          if (numbered) {
            result.insert(item.marker.location, count(counters, indent, *item.number));
            needsContext = false;
          } else {
            counters.remove(indent);
          }
          dropDeeper(counters, indent);
          previousEnd = item.range.end();
        }
        // Stopping at the last item's end leaves any list text after it to the blank check made
        // for the next block.
        position = block.items().empty() ? range.end() : std::min(previousEnd, range.end());
        break;
      }
      case BlockNode::Tag::blank:
        position = range.end();
        break;
      case BlockNode::Tag::paragraph:
        position = range.end();
        // A paragraph without inline content leaves the counts running.
        if (block.inlines().empty()) break;
        counters.clear();
        needsContext = false;
        break;
      default:
        position = range.end();
        counters.clear();
        needsContext = false;
        break;
    }
  }
  return result;
}

}  // namespace nv::MarkdownASTStyler
