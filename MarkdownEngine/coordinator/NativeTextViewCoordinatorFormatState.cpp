// SPDX-License-Identifier: GPL-3.0-or-later
// The formatting at the selection and the table around a location, read
// from the line under the selection and the cached parse.
#include <algorithm>

#include "MarkdownEngine/commands/LineMarker.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/coordinator/ParsedDocument.h"
#include "MarkdownEngine/syntax/extensions/HighlightExtension.h"
#include "MarkdownEngine/syntax/tokens/TokenQueries.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/text/TextUtil.h"

namespace nv {

namespace {

// Works out which formatting covers a selection and which table cell a location falls in, without
// editing the text. formatState combines the marker of the selection's first line, the tokens
// around the selection, the highlight list and the table position. That position comes from
// tableSource, which isSelectionInTable also uses to tell whether a selection stays within one
// table. Tokens count as holding a selection with both ends included, so a caret that touches
// either edge of a bold span is reported as bold.
bool formatStateTokenHolds(const MarkdownToken& token, platform::Range selection) {
  return token.range.location <= selection.location && token.range.end() >= selection.end();
}

// The column of the caret at the end of `line` (the caret's line up to the
// caret): the unescaped pipes before it, less a leading pipe.
qsizetype locatedTableColumn(QStringView line) {
  const std::vector<qsizetype> bounds = platform::textutil::graphemeBoundaries(line);
  qsizetype pipes = 0;
  bool escaped = false;
  // Each pair of neighbouring bounds encloses one grapheme, and only one that is exactly a pipe
  // counts. An escape covers the single grapheme after it, so a doubled backslash leaves a
  // following pipe active.
  for (size_t i = 0; i + 1 < bounds.size(); ++i) {
    const QStringView c = line.sliced(bounds[i], bounds[i + 1] - bounds[i]);
    if (escaped) {
      escaped = false;
    } else if (c == u"\\") {
      escaped = true;
    } else if (c == u"|") {
      ++pipes;
    }
  }
  // A leading pipe opens the first column and doesn't separate two. "| a \| b | c" has two
  // unescaped pipes and gives column 1, as does "a | b" with one.
  if (platform::textutil::trimmedTabsAndSpaceSeparators(line).startsWith(u'|')) --pipes;
  return pipes;
}

}  // namespace

// Finds the table at a location and the caret's row and column in it, both counted from 0. The
// result is empty when no table is there or its source doesn't parse.
std::optional<NativeTextViewCoordinator::LocatedTable> NativeTextViewCoordinator::tableSource(qsizetype location,
                                                                                              const QString& text) {
  const std::shared_ptr<const ParsedDocument> parsed = parseDocument(text);
  for (const MarkdownToken& token : parsed->tableTokens) {
    // A range doesn't contain its own end, so the second test lets a caret right behind the
    // table's last character still count.
    if (!token.range.contains(location) && token.range.end() != location) continue;
    auto located = MarkdownTableSource::parse(text, token.range);
    if (!located) return std::nullopt;
    LocatedTable result{located->first, std::move(located->second)};
    // The caret's row: the lines from the table's start to the caret, ended
    // by the same terminators as the table's rows.
    const qsizetype upTo = std::clamp(location, result.range.location, result.range.end());
    const QStringView before = QStringView(text).sliced(result.range.location, upTo - result.range.location);
    qsizetype lines = 1;
    qsizetype lastLineStart = 0;
    for (qsizetype i = 0; i < before.size();) {
      const qsizetype breakLength = platform::textutil::lineBreakLength(before, i);
      if (breakLength == 0) {
        ++i;
        continue;
      }
      // Skipping the whole terminator makes a two-character line ending count as one line.
      i += breakLength;
      ++lines;
      lastLineStart = i;
    }
    const qsizetype row = lines == 1 ? 0 : lines <= 3 ? 1 : lines - 2;
    result.row = std::min<qsizetype>(row, qsizetype(result.table.rows.size()) - 1);
    // A caret behind the closing pipe of "| a | b |" counts three pipes, less the leading one,
    // which gives 2; the clamp returns it to 1, the last of two columns.
    result.column = std::clamp<qsizetype>(locatedTableColumn(before.sliced(lastLineStart)), 0,
                                          qsizetype(result.table.alignments.size()) - 1);
    return result;
  }
  return std::nullopt;
}

bool NativeTextViewCoordinator::isSelectionInTable() {
  NativeTextView* view = textView();
  if (!view) return false;
  const platform::Range selection = view->selectedRange();
  const std::optional<LocatedTable> located = tableSource(selection.location, view->string());
  // The lookup covers only the start of the selection, so its end is tested too; a selection that
  // runs past the table is not in it.
  return located && located->range.end() >= selection.end();
}

MarkdownFormatState NativeTextViewCoordinator::formatState(platform::Range selection, const QString& text) {
  MarkdownFormatState state;
  // A selection that starts beyond the text, as a stale one may, gets the default state. A start
  // equal to the length passes, since the caret can stand at the end.
  if (text.size() < selection.location) return state;

  // Only the line where the selection starts is read, so a selection over several lines reports
  // the heading or list of its first line.
  const LineMarker line = lineMarker(text, platform::textutil::lineRange(text, platform::Range(selection.location, 0)));
  switch (line.kind.tag()) {
    case LineMarker::Kind::Tag::heading:
      state.headingLevel = line.kind.level();
      break;
    case LineMarker::Kind::Tag::todo:
      state.isTodo = true;
      break;
    case LineMarker::Kind::Tag::bullet:
      state.isBulletList = true;
      break;
    case LineMarker::Kind::Tag::ordered:
      state.isOrderedList = true;
      break;
    case LineMarker::Kind::Tag::none:
      break;
  }
  // Quote markers reach past the indent when there are any. This is separate from the switch, so a
  // list item inside a quote reports both.
  state.isBlockquote = line.indentEnd < line.quoteEnd;

  const std::shared_ptr<const ParsedDocument> parsed = parseDocument(text);
  using Tag = MarkdownTokenKind::Tag;
  // Only the blocks around the selection can hold a token that holds it.
  const auto [from, to] = tokenWindow(selection, parsed->tokens, parsed->blocks);
  for (auto it = parsed->tokens.begin() + from; it.index() < to; ++it) {
    const MarkdownToken token = *it;
    // The flags only add up, so nested tokens are all reported: bold inside a link sets both.
    if (!formatStateTokenHolds(token, selection)) continue;
    switch (token.kind.tag()) {
      case Tag::italic:
        state.isItalic = true;
        break;
      case Tag::boldItalic:
        state.isItalic = state.isBold = true;
        break;
      case Tag::bold:
        state.isBold = true;
        break;
      case Tag::link:
        state.isLink = true;
        break;
      case Tag::blockquote:
        state.isBlockquote = true;
        break;
      case Tag::codeBlock:
        state.isCodeBlock = true;
        break;
      case Tag::inlineCode:
        state.isInlineCode = true;
        break;
      case Tag::extensionSpan: {
        // A highlight is either the plain one or one whose identifier names a colour; both set the
        // same flag, and the colour is read below.
        const QString& id = token.kind.extensionID();
        if (id == HighlightExtension::identifier() || HighlightExtension::colorForID(id)) {
          state.isHighlight = true;
        } else if (id == u"strikethrough") {
          state.isStrikethrough = true;
        }
        break;
      }
      default:
        break;
    }
  }

  // The innermost highlight holding the selection (the list is ordered by start).
  for (auto token = parsed->highlightTokens.crbegin(); token != parsed->highlightTokens.crend(); ++token) {
    if (!formatStateTokenHolds(*token, selection)) continue;
    if (token->kind.tag() == Tag::extensionSpan)
      state.highlightColor = HighlightExtension::colorForID(token->kind.extensionID());
    // The search ends at the first match even if that highlight has no colour, so an outer
    // coloured one doesn't show through.
    break;
  }

  if (const std::optional<LocatedTable> located = tableSource(selection.location, text)) {
    // The table was found from the selection's start alone. A caret needs no further test, but a
    // longer selection must also end within the table to get a position.
    if (selection.isEmpty() || located->range.end() >= selection.end()) {
      state.tablePosition = MarkdownTablePosition{located->row, located->column, qint64(located->table.rows.size()),
                                                  qint64(located->table.alignments.size())};
    }
  }
  return state;
}

}  // namespace nv
