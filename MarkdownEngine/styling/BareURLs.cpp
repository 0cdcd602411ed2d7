// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/styling/BareURLs.h"

#include <QUrl>

#include "MarkdownEngine/styling/MarkdownASTStyler.h"
#include "Platform/runtime/WorkQueue.h"
#include "Platform/text/CharacterSets.h"
#include "Platform/text/LinkDetector.h"

namespace nv::MarkdownASTStyler {

namespace {

using platform::AttrKey;
using platform::LinkMatch;
using platform::Range;

// Finds addresses written bare in the text and appends a link run for each. Every scope is clipped
// to the text, code and existing links are blanked out, and the result is cut at line breaks into
// chunks that are searched one by one or, for long text, in parallel. A chunk keeps its document
// range beside masked text of equal length, so a match is carried back by adding the chunk's
// start.
struct Chunk {
  Range range;
  QString masked;
};

// The scope's text with every unit of an excluded range blanked out, line
// feeds and carriage returns kept, so offsets and lines stay as they are.
QString maskedScope(QStringView text, Range scope, const std::vector<Range>& excluded) {
  QString masked = text.mid(scope.location, scope.length).toString();
  for (const Range& range : excluded) {
    // Clipping keeps the index inside the copy: with a scope starting at 100, an excluded range
    // from 90 to 105 blanks units 0 to 4.
    const Range overlap = range.intersection(scope);
    for (qsizetype i = overlap.location; i < overlap.end(); ++i) {
      QChar& unit = masked[i - scope.location];
      if (unit != u'\n' && unit != u'\r') unit = u' ';
    }
  }
  return masked;
}

std::vector<LinkMatch> detect(const Chunk& chunk) { return platform::linkdetector::matches(chunk.masked); }

}  // namespace

// The chunks follow each other without gap or overlap and fill the scope. With a chunk length of
// 100, a scope of 200 and breaks at 40 and 130, they are 0 to 41, 41 to 131 and 131 to 200.
std::vector<Range> bareURLChunks(QStringView text, Range scope) {
  std::vector<Range> chunks;
  qsizetype start = scope.location;
  const qsizetype end = scope.end();
  const auto isBreak = [&](qsizetype i) { return platform::charset::isNewline(text[i].unicode()); };
  while (start < end) {
    qsizetype chunkEnd = end;
    if (start + bareURLChunkLength < end) {
      const qsizetype limit = start + bareURLChunkLength;
      qsizetype i = limit;
      while (i > start && !isBreak(i - 1)) --i;
      if (i > start) {
        chunkEnd = i;
      } else {
        // A line longer than the chunk length stays whole, because an address cut in two would not
        // be found; such a chunk exceeds the length.
        for (i = limit; i < end && !isBreak(i); ++i) {
        }
        chunkEnd = i < end ? i + 1 : end;
      }
    }
    chunks.emplace_back(start, chunkEnd - start);
    start = chunkEnd;
  }
  return chunks;
}

void styleBareURLs(const Ctx& ctx, const std::vector<Range>& codeRanges, const std::vector<Range>& linkRanges,
                   AttributeRuns& runs) {
  const QStringView text(ctx.ns);
  std::vector<Range> excluded = codeRanges;
  excluded.insert(excluded.end(), linkRanges.begin(), linkRanges.end());
  const Range whole(0, text.size());
  std::vector<Chunk> chunks;
  qsizetype total = 0;
  // No scoped ranges means the whole text, whereas a list that is present but empty styles
  // nothing.
  for (const Range& given : ctx.scopedRanges.value_or(std::vector<Range>{whole})) {
    const Range scope = given.intersection(whole);
    if (scope.length <= 0) continue;
    const QString masked = maskedScope(text, scope, excluded);
    for (const Range& range : bareURLChunks(text, scope)) {
      // Cut points come from the original text but fit the masked copy, as masking keeps length
      // and line breaks.
      chunks.push_back({range, masked.mid(range.location - scope.location, range.length)});
      total += range.length;
    }
  }

  // One slot per chunk, sized beforehand, lets threads write without a lock and keeps the runs in
  // chunk order whichever finishes first.
  std::vector<std::vector<LinkMatch>> found(chunks.size());
  if (total > bareURLParallelLength) {
    // The detector's patterns are compiled here, before the threads share
    // them; matching a compiled expression is safe from several threads.
    platform::linkdetector::matches(u"http://a.b www.a.b a@b.cd");
    platform::workqueue::concurrentPerform(chunks.size(), [&](std::size_t i) { found[i] = detect(chunks[i]); });
  } else {
    for (std::size_t i = 0; i < chunks.size(); ++i) found[i] = detect(chunks[i]);
  }

  for (std::size_t i = 0; i < chunks.size(); ++i) {
    for (const LinkMatch& match : found[i]) {
      if (!match.url) continue;
      // A match at 20 in a chunk starting at 500 is linked at 520.
      runs.push_back({Range(chunks[i].range.location + match.range.location, match.range.length),
                      {{AttrKey::link, QVariant::fromValue(QUrl(*match.url))}}});
    }
  }
}

}  // namespace nv::MarkdownASTStyler
