// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/commands/OutlineTracker.h"

#include <algorithm>

namespace nv {

namespace {

// The text of each entry's heading, its token's length taken from `lengths`.
std::vector<QString> outlineLines(const QList<OutlineEntry>& entries, const std::vector<qsizetype>& lengths,
                                  QStringView text) {
  std::vector<QString> lines;
  lines.reserve(lengths.size());
  for (qsizetype i = 0; i < entries.size(); ++i)
    lines.push_back(text.mid(entries[i].lineStart, lengths[std::size_t(i)]).toString());
  return lines;
}

}  // namespace

void OutlineTracker::rebuild(const MarkdownTokens& tokens, QStringView text) {
  QList<OutlineEntry> entries;
  std::vector<qsizetype> lengths;
  // Reads every block; lengths gets one value per entry, in the same order, which outlineLines
  // relies on.
  appendOutlineEntries(tokens.table(), 0, tokens.table().blockCount(), text, entries, &lengths);
  lines_ = outlineLines(entries, lengths, text);
  entries_ = std::move(entries);
  tokens_ = tokens;
  built_ = true;
}

const QList<OutlineEntry>& OutlineTracker::update(const MarkdownTokens& tokens, QStringView text) {
  const BlockTokenTable& table = tokens.table();
  const BlockTokenTable& before = tokens_.table();
  // Without an earlier result, or when the tokens do not cover exactly this text, nothing can be
  // carried over.
  if (!built_ || table.length() != text.size()) {
    rebuild(tokens, text);
    return entries_;
  }
  const BlockTokenTable::CommonBlocks common = table.commonBlocks(before);
  // With 11 blocks now, 4 unchanged at the start and 5 at the end, only blocks 4 and 5 are read
  // again.
  const qsizetype changedEnd = table.blockCount() - common.trailing;
  const qsizetype keptUpTo = table.position(common.leading).start;
  // An offset in the old text, to be compared with the old entries; shift then takes them to the
  // new text.
  const qsizetype oldTrailingStart = before.position(before.blockCount() - common.trailing).start;
  const qsizetype shift = table.length() - before.length();

  // Room for the kept headings and a few new ones: growing a list of
  // thousands of headings step by step copied it a dozen times.
  QList<OutlineEntry> entries;
  entries.reserve(entries_.size() + 16);
  std::vector<qsizetype> lengths;
  std::vector<QString> lines;
  lines.reserve(lines_.size() + 16);
  // Carries one old entry over, moved by `by`. False means its text no longer matches, and the
  // caller must then rebuild everything.
  const auto keep = [&](qsizetype i, qsizetype by) {
    OutlineEntry entry = entries_[i];
    entry.lineStart += by;
    entry.contentStart += by;
    // A heading whose text changed under unchanged tokens: read it all again.
    const QString& line = lines_[std::size_t(i)];
    if (text.mid(entry.lineStart, line.size()) != line) return false;
    entries.push_back(std::move(entry));
    lines.push_back(line);
    return true;
  };
  // One index walks the old entries through three stages: those kept in place, those of replaced
  // blocks skipped, and those moved by shift. The new list therefore stays in text order.
  qsizetype i = 0;
  for (; i < entries_.size() && entries_[i].lineStart < keptUpTo; ++i) {
    if (!keep(i, 0)) {
      rebuild(tokens, text);
      return entries_;
    }
  }
  const qsizetype firstFresh = entries.size();
  appendOutlineEntries(table, common.leading, changedEnd, text, entries, &lengths);
  // lengths covers only the fresh entries: after 3 kept ones, entry 3 uses lengths[0].
  for (qsizetype f = firstFresh; f < entries.size(); ++f)
    lines.push_back(text.mid(entries[f].lineStart, lengths[std::size_t(f - firstFresh)]).toString());
  while (i < entries_.size() && entries_[i].lineStart < oldTrailingStart) ++i;
  for (; i < entries_.size(); ++i) {
    if (!keep(i, shift)) {
      rebuild(tokens, text);
      return entries_;
    }
  }
  // Replaced only now, because keep reads the old lists and `before` refers to tokens_.
  entries_ = std::move(entries);
  lines_ = std::move(lines);
  tokens_ = tokens;
  return entries_;
}

}  // namespace nv
