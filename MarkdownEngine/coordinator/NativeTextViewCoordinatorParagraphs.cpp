// SPDX-License-Identifier: GPL-3.0-or-later
// Which paragraphs a change can make look different: the coordinator
// restyles only these after an edit, a selection change or a change of a
// host service. Paragraphs include their line break.
#include <algorithm>
#include <optional>

#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/coordinator/ParsedDocument.h"
#include "MarkdownEngine/styling/RestyleScope.h"
#include "MarkdownEngine/syntax/inline/PiecewiseInlineParse.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/text/TextUtil.h"

namespace nv {

using platform::Range;
using platform::textutil::paragraphRange;

namespace {

// The language after a code block's opening fence, lowercased, when the
// fence line holds one; read from the fourth unit on, so "````mermaid"
// reads as "`mermaid".
QString paragraphsFenceLanguage(QStringView text, const MarkdownToken& token) {
  // Without a marker there is no fence to read, so the caller gets an empty string and treats the
  // block as having no language.
  if (token.markerRanges.empty()) return {};
  const Range fence = token.markerRanges.front();
  // The slice below drops three units in front and one at the end, so a marker needs five units to
  // leave anything: "```swift" with its line break is nine units, giving location 3 and length 5,
  // while a bare "```" with its line break is four.
  if (fence.length < 5) return {};
  const Range language(fence.location + 3, fence.length - 4);
  // A marker reaching outside the text yields no language instead of a slice out of bounds.
  if (language.location < 0 || language.end() > text.size()) return {};
  return text.mid(language.location, language.length).trimmed().toString().toLower();
}

// The first table holding `range`, the range of token `index`. A table is
// made from one block's text, so only the tokens of the block holding the
// token are looked at, not the whole document's.
std::optional<Range> paragraphsEnclosingTable(const MarkdownTokens& tokens, qsizetype index, Range range) {
  const BlockTokenTable& table = tokens.table();
  const qsizetype block = table.blockOfToken(index);
  const qsizetype start = table.position(block).start;
  for (const MarkdownToken& stored : table.parsedBlock(block).tokens) {
    if (stored.kind.tag() != MarkdownTokenKind::Tag::table) continue;
    // Tokens are stored relative to their block, so the block's start is added before comparing
    // with `range`, which is in document offsets.
    const Range candidate = stored.range.shifted(start);
    if (candidate.location <= range.location && candidate.end() >= range.end()) return candidate;
  }
  return std::nullopt;
}

}  // namespace

// Picks tokens by the kind of service that changed and maps each to its paragraphs. Two matching
// tokens in one paragraph add it twice, so callers get a list in token order that may hold
// repeats.
QList<Range> NativeTextViewCoordinator::serviceDependentParagraphs(bool images, bool wikiLinks, bool diagrams,
                                                                   NativeTextView* view) {
  QList<Range> result;
  if (!view) return result;
  const QString string = view->string();
  // Comes from the parse cache when the text is unchanged, and the shared pointer keeps the tokens
  // alive during the loop.
  const std::shared_ptr<const ParsedDocument> parsed = parseDocument(string);
  using Tag = MarkdownTokenKind::Tag;
  const std::shared_ptr<DiagramImageRenderer>& renderer = configuration_.services.diagrams;
  for (const MarkdownToken& token : parsed->tokens) {
    const Tag tag = token.kind.tag();
    bool selected = false;
    if (tag == Tag::imageEmbed || tag == Tag::imageLink) {
      selected = images;
    } else if (tag == Tag::wikiLink) {
      selected = wikiLinks;
    } else if (tag == Tag::codeBlock && diagrams && renderer) {
      const QString language = paragraphsFenceLanguage(string, token);
      // Only fences the renderer accepts depend on it; other code blocks look the same whichever
      // diagram service is set.
      selected = !language.isEmpty() && renderer->acceptsFence(language);
    }
    if (!selected) continue;
    const Range paragraph = paragraphRange(string, token.range);
    qsizetype waiting = 0;
    // Adds up how much of the paragraph is still deferred: 40 of 40 units skips it, 10 of 40 keeps
    // it. The sum equals the covered length only while the deferred ranges do not overlap each
    // other.
    for (const Range& deferred : deferredStyle.ranges) waiting += paragraph.intersection(deferred).length;
    // Wholly waiting for deferred styling (an empty paragraph counts as such).
    if (waiting == paragraph.length) continue;
    result.append(paragraph);
  }
  return result;
}

QList<Range> NativeTextViewCoordinator::tableParagraphs(Range touching, const ParsedDocument& parsed,
                                                        QStringView text) {
  QList<Range> result;
  const std::vector<IndexedToken>& tables = parsed.classified.table;
  // Narrows the tables to a half-open run of indices; each candidate is still tested exactly
  // below.
  const auto [first, end] = tokenIndicesOverlapping(tables, touching.location, touching.end());
  for (qsizetype i = first; i < end; ++i) {
    const Range table = tables[size_t(i)].second.range;
    // An empty range, such as a caret, has no units to share with a table, so it is tested by its
    // position instead.
    const bool taken = touching.isEmpty() ? table.contains(touching.location) : table.intersects(touching);
    if (taken) result.append(paragraphRange(text, table));
  }
  return result;
}

// Walks paragraph by paragraph through `covering` and returns them in text order without repeats.
// Empty text or a not-found range gives an empty list, while an empty range inside the text still
// gives the paragraph around it.
QList<Range> NativeTextViewCoordinator::paragraphRanges(QStringView text, Range covering) {
  QList<Range> result;
  if (text.isEmpty() || covering.isNotFound()) return result;
  const qsizetype end = std::min(covering.end(), text.size());
  qsizetype start = covering.location;
  // A start at or past the end falls back to the last unit: with 10 units of text and a caret at
  // 10, start becomes 9 and the last paragraph is returned.
  if (start >= text.size()) start = std::max<qsizetype>(text.size() - 1, 0);
  if (start >= end) {
    result.append(paragraphRange(text, Range(start, 0)));
    return result;
  }
  while (start < end) {
    const Range paragraph = paragraphRange(text, Range(start, 0));
    result.append(paragraph);
    // Each paragraph must end beyond its start, or the loop would never finish.
    if (paragraph.end() <= start) break;
    start = paragraph.end();
  }
  return result;
}

// Cuts each long range that lies in one paragraph down to windows around the anchors inside it, so
// a small change in a huge paragraph does not restyle all of it. Other ranges pass through whole,
// and the order of the input ranges is kept.
std::vector<Range> NativeTextViewCoordinator::nearAnchors(std::vector<Range> ranges,
                                                          const std::vector<qsizetype>& anchors, QStringView text) {
  // Pieces move by a few words when an edit shifts their cuts: three on each side.
  constexpr qsizetype reach = 3 * InlineParser::piecewiseLength;
  const qsizetype length = text.size();
  std::vector<Range> result;
  for (const Range& range : ranges) {
    // Kept whole: ranges not found, short enough, reaching past the text, or running over more
    // than one paragraph. The bounds test comes before the paragraph lookup, which needs a
    // location within the text.
    if (range.isNotFound() || range.length <= InlineParser::piecewiseFrom || range.end() > length ||
        paragraphRange(text, Range(range.location, 0)).end() < range.end()) {
      result.push_back(range);
      continue;
    }
    std::vector<Range> windows;
    for (const qsizetype anchor : anchors) {
      const Range around = Range::fromBounds(std::max<qsizetype>(0, anchor - reach), std::min(length, anchor + reach));
      const Range inside = range.intersection(around);
      // An anchor exactly at the range's end still counts, since the window reaches back into the
      // range from there.
      if (anchor >= range.location && anchor <= range.end() && inside.length > 0) windows.push_back(inside);
    }
    // Merging compares only neighbours, so the windows must be in order of location first.
    std::sort(windows.begin(), windows.end(), [](Range a, Range b) { return a.location < b.location; });
    for (size_t i = 0; i < windows.size(); ++i) {
      // Overlapping or touching windows become one: 70 to 130 and 110 to 170 give 70 to 170. The
      // test on `i` keeps the first window from merging into the result of an earlier range.
      if (i > 0 && windows[i].location <= result.back().end())
        result.back() = Range::fromBounds(result.back().location, std::max(result.back().end(), windows[i].end()));
      else
        result.push_back(windows[i]);
    }
    // With no anchor inside, the range must still contribute something: its tail when the first
    // anchor lies at or past its end, otherwise its head. Both stay inside the range as long as
    // piecewiseFrom is no smaller than the reach.
    if (!windows.empty()) continue;
    const qsizetype anchor = anchors.empty() ? range.location : anchors.front();
    result.push_back(anchor >= range.end() ? Range::fromBounds(range.end() - reach, range.end())
                                           : Range(range.location, reach));
  }
  return result;
}

QList<Range> NativeTextViewCoordinator::activeTokenChangeParagraphs(QStringView text, const MarkdownTokens& tokens,
                                                                    const QSet<qsizetype>& previous,
                                                                    const QSet<qsizetype>& current, Range editedRange,
                                                                    bool selectionOnly) {
  using Tag = MarkdownTokenKind::Tag;
  QList<Range> result;
  const qsizetype count = tokens.size();
  // The union, not the difference: a token active both before and after is restyled too, apart
  // from the code block case below.
  for (const qsizetype index : previous | current) {
    // Indices from the previous set may belong to an earlier parse with more tokens.
    if (index < 0 || index >= count) continue;
    const MarkdownToken token = tokens[index];
    const Tag tag = token.kind.tag();
    if (tag == Tag::codeBlock && previous.contains(index) && current.contains(index)) {
      // Markers shown before and after: only an edit that leaves the body changes the block.
      const Range content = token.contentRange;
      const bool insideContent = editedRange.location >= content.location && editedRange.end() <= content.end();
      if (selectionOnly || insideContent) continue;
    }
    const Range paragraph = paragraphRange(text, token.range);
    if (paragraph.length > InlineParser::piecewiseFrom) {
      // The anchors are the token's two ends, where its markers sit. A long token spanning several
      // paragraphs comes back whole from nearAnchors.
      for (const Range& near : nearAnchors({paragraph}, {token.range.location, token.range.end()}, text))
        result.append(near);
    } else {
      result.append(paragraph);
    }
    if (tag == Tag::codeBlock || tag == Tag::blockLatex) {
      for (const Range& marker : token.markerRanges) result.append(paragraphRange(text, marker));
    }
    // A table's own paragraphs were added above; only tokens inside a table need the lookup that
    // adds the whole table around them.
    if (tag == Tag::table) continue;
    if (const std::optional<Range> table = paragraphsEnclosingTable(tokens, index, token.range))
      result.append(paragraphRange(text, *table));
  }
  return result;
}

}  // namespace nv
