// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The outline of a document: its headings in text order with their cleaned
// titles. Items are what the host hears; entries also carry where each
// heading's line and text begin. Offsets are UTF-16 units of the text.
#include <QList>
#include <QString>
#include <QStringView>
#include <vector>

#include "Platform/text/Range.h"

namespace nv {

class BlockTokenTable;
class MarkdownTokens;

// One heading as the host sees it: `id` is its position in the outline.
struct MarkdownOutlineItem {
  int id = 0;
  int level = 1;
  QString title;
  friend bool operator==(const MarkdownOutlineItem&, const MarkdownOutlineItem&) = default;
};

// One heading of the outline.
struct OutlineEntry {
  int level = 0;
  qsizetype lineStart = 0;     // the first number sign
  qsizetype contentStart = 0;  // where the heading text begins
  QString title;
  friend bool operator==(const OutlineEntry&, const OutlineEntry&) = default;
};

// The headings of a parse in text order, with their inline markers left out of the titles.
QList<OutlineEntry> makeOutlineEntries(const MarkdownTokens& tokens, QStringView text);
// Appends the headings of the blocks [firstBlock, endBlock) of `table` to
// `entries`, and with `lineLengths` the length of each heading's token.
void appendOutlineEntries(const BlockTokenTable& table, qsizetype firstBlock, qsizetype endBlock, QStringView text,
                          QList<OutlineEntry>& entries, std::vector<qsizetype>* lineLengths);
// The heading text of `contentRange` without `strippedRanges`, trimmed and
// without a closing number-sign run; empty for a text of number signs only.
QString outlineTitle(platform::Range contentRange, std::vector<platform::Range> strippedRanges, QStringView text);

}  // namespace nv
