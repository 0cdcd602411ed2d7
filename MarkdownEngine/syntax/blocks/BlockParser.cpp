// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/syntax/blocks/BlockParser.h"

#include <algorithm>
#include <vector>

#include "MarkdownEngine/syntax/scan/BlockLineRules.h"
#include "MarkdownEngine/syntax/scan/FrontMatterLines.h"
#include "Platform/runtime/HugePages.h"
#include "Platform/text/CharacterSets.h"
#include "Platform/text/TextUtil.h"
#include "Platform/text/UnitSearch.h"

namespace nv::BlockParser {

namespace {

namespace charset = platform::charset;
namespace textutil = platform::textutil;

using namespace BlockLineRules;

constexpr qsizetype none = -1;
// From this many lines on, a text counts as long.
constexpr qsizetype longTextLines = 65536;

LineShape shapeOf(QStringView line) {
  LineShape shape;
  qsizetype length = 1;
  for (qsizetype i = 0; i < line.size(); i += length) {
    // Nearly every line starts with ASCII, which is its own scalar.
    const char16_t unit = line[i].unicode();
    const char32_t c = unit < 0x80 ? (length = 1, char32_t(unit)) : scalarAt(line, i, length);
    if (i == 0) shape.first = c;
    if (!shape.afterIndent && !charset::isSpaceOrTab(c)) shape.afterIndent = c;
    // ASCII whitespace (tab to carriage return, space) tested in place.
    if (c < 0x80 ? !(c == U' ' || (c >= U'\t' && c <= U'\r')) : !charset::isWhitespaceOrNewline(c)) {
      shape.afterWhitespace = c;
      break;
    }
  }
  return shape;
}

struct Line {
  qsizetype start = 0;
  qsizetype length = 0;
  LineShape shape;
  qsizetype end() const { return start + length; }
};

class Scanner {
 public:
  Scanner(QStringView text, const ExtensionRegistry& registry) : text_(text), registry_(registry) {
    splitLines();
    for (const auto& entry : registry.blockEntries()) {
      if (!entry.documentStartOnly && !entry.fenceChars.empty()) fenceStarts_.push_back(entry.fenceChars.front());
    }
  }

  Blocks run(bool atDocumentStart) {
    qsizetype a = 0;
    if (atDocumentStart) a = frontMatter();
    const qsizetype n = lineCount();
    // A long text's blocks go straight into room for one per line at most:
    // grown step by step, the list would be moved to fresh pages again and
    // again, and the room beyond the blocks is never touched.
    if (n >= longTextLines) {
      blocks_.reserve(n);
      platform::adviseHugePages(blocks_.constData(), std::size_t(blocks_.capacity()) * sizeof(Block));
    }
    while (a < n) {
      qsizetype last = none;
      if (isBlankLine(a)) {
        last = a;
        while (last + 1 < n && isBlankLine(last + 1)) ++last;
        addBlock(BlockKind::blank(), a, last);
      } else if ((last = fenceEnd(a)) != none) {
        addBlock(BlockKind::fencedCode(), a, last);
      } else if (isThematicBreak(a)) {
        last = a;
        addBlock(BlockKind::thematicBreak(), a, last);
      } else if (isHeading(a)) {
        last = a;
        addBlock(BlockKind::heading(), a, last);
      } else if (isQuote(a)) {
        last = a;
        while (last + 1 < n && isQuote(last + 1)) ++last;
        addBlock(BlockKind::blockquote(), a, last);
      } else if (isListItem(a)) {
        last = a;
        while (last + 1 < n && isListItem(last + 1)) ++last;
        addBlock(BlockKind::list(), a, last);
      } else if (opensTable(a)) {
        last = a + 1;
        while (last + 1 < n && shape(last + 1).afterWhitespace == U'|' &&
               tableLine(lineText(last + 1)) != TableLine::none) {
          ++last;
        }
        addBlock(BlockKind::table(), a, last);
      } else if ((last = mathEnd(a)) != none) {
        addBlock(BlockKind::blockLatex(), a, last);
      } else if (const auto entry = extensionOpener(a)) {
        last = extensionEnd(a, *entry);
        addBlock(BlockKind::ext(entry->id), a, last);
      } else {
        last = a;
        while (last + 1 < n && !endsParagraph(last + 1)) ++last;
        addBlock(BlockKind::paragraph(), a, last);
      }
      a = last + 1;
    }
    return std::move(blocks_);
  }

 private:
  qsizetype lineCount() const { return qsizetype(lines_.size()); }
  const LineShape& shape(qsizetype i) const { return lines_[i].shape; }
  QStringView lineText(qsizetype i) const { return text_.sliced(lines_[i].start, lines_[i].length); }

  void splitLines() {
    const auto* units = reinterpret_cast<const char16_t*>(text_.utf16());
    const qsizetype n = text_.size();
    const auto& terminators = platform::unitsearch::lineTerminators;
    // A line per terminator at most, plus the last: growing a vector of a
    // long text's lines costs more than this count.
    size_t count = 1;
    for (qsizetype i = terminators.find(units, 0, n); i < n; i = terminators.find(units, i + 1, n)) ++count;
    lines_.reserve(count);
    platform::adviseHugePages(lines_.data(), lines_.capacity() * sizeof(Line));
    for (qsizetype start = 0; start < n;) {
      qsizetype end = terminators.find(units, start, n);
      end += textutil::lineBreakLength(text_, end);
      Line line{start, end - start, {}};
      line.shape = shapeOf(text_.sliced(start, end - start));
      lines_.push_back(line);
      start = end;
    }
  }

  void addBlock(BlockKind kind, qsizetype firstLine, qsizetype lastLine) {
    const qsizetype start = lines_[firstLine].start;
    blocks_.append(Block{std::move(kind), platform::Range(start, lines_[lastLine].end() - start)});
  }

  // The front matter at the text's start; returns the line after it (0 when
  // there is none).
  qsizetype frontMatter() {
    const auto entry = registry_.documentStartEntry();
    if (!entry) return 0;
    const auto span = FrontMatterLines::scan(text_, QStringView(entry->fenceChars));
    if (!span || !span->closedEnd) return 0;
    qsizetype last = 0;
    while (lines_[last].end() < *span->closedEnd) ++last;
    addBlock(BlockKind::ext(entry->id), 0, last);
    return last + 1;
  }

  // Whitespace and newlines only.
  bool isBlankLine(qsizetype i) const { return !shape(i).afterWhitespace; }

  bool isCodeFenceLine(qsizetype i) const {
    return shape(i).first == U'`' && BlockLineRules::isCodeFenceLine(lineText(i));
  }

  // The closing line of a code fence opened at `a`, or none.
  qsizetype fenceEnd(qsizetype a) {
    if (!isCodeFenceLine(a)) return none;
    if (nextFenceLine_.empty()) {
      nextFenceLine_.assign(lines_.size(), none);
      for (qsizetype i = lineCount() - 1, next = none; i >= 0; --i) {
        nextFenceLine_[i] = next;
        if (isCodeFenceLine(i)) next = i;
      }
    }
    return nextFenceLine_[a];
  }

  bool isThematicBreak(qsizetype i) const {
    const auto c = shape(i).afterWhitespace;
    if (c != U'*' && c != U'-' && c != U'_') return false;
    // A break repeats its first character; most lines that start with one
    // ("- item") do not, and are passed over before the full test.
    const QStringView line = lineText(i);
    const char16_t unit = char16_t(*c);
    qsizetype first = 0;
    while (line[first] != unit) ++first;  // only whitespace comes before it
    return first + 1 < line.size() && line[first + 1] == unit && isThematicBreakLine(line);
  }
  bool isHeading(qsizetype i) const { return shape(i).afterIndent == U'#' && isHeadingLine(lineText(i)); }
  bool isQuote(qsizetype i) const { return shape(i).afterIndent == U'>' && isQuoteLine(lineText(i)); }

  bool isListItem(qsizetype i) const {
    const auto c = shape(i).afterIndent;
    if (!c) return false;
    const bool candidate = *c == U'-' || *c == U'*' || *c == U'+' ||
                           (*c < 0x80 ? charset::isAsciiDigit(*c) : charset::hasNumericValue(*c));
    return candidate && isListItemLine(lineText(i));
  }

  // A table row followed by a delimiter row.
  bool opensTable(qsizetype i) const {
    return shape(i).afterWhitespace == U'|' && i + 1 < lineCount() && shape(i + 1).afterWhitespace == U'|' &&
           tableLine(lineText(i)) != TableLine::none && tableLine(lineText(i + 1)) == TableLine::delimiter;
  }

  // The end line of display math opened at `a`, or none.
  qsizetype mathEnd(qsizetype a) {
    if (shape(a).afterWhitespace != U'$') return none;
    switch (mathOpener(lineText(a))) {
      case MathOpener::none:
        return none;
      case MathOpener::openAndClosed:
        return a;
      case MathOpener::open:
        break;
    }
    if (nextDollarLine_.empty()) {
      nextDollarLine_.assign(lines_.size(), none);
      for (qsizetype i = lineCount() - 1, next = none; i >= 0; --i) {
        nextDollarLine_[i] = next;
        if (lineText(i).contains(u"$$")) next = i;
      }
    }
    return nextDollarLine_[a];
  }

  std::optional<ExtensionRegistry::BlockEntry> extensionOpener(qsizetype i) const {
    const QStringView line = lineText(i);
    if (line.isEmpty() ||
        std::find(fenceStarts_.begin(), fenceStarts_.end(), line[0].unicode()) == fenceStarts_.end()) {
      return std::nullopt;
    }
    return registry_.blockEntryForLine(line);
  }

  // The closing line of an extension block opened at `a`; the last line
  // when it is never closed.
  qsizetype extensionEnd(qsizetype a, const ExtensionRegistry::BlockEntry& entry) const {
    const QStringView fence(entry.fenceChars);
    for (qsizetype i = a + 1; i < lineCount(); ++i) {
      const QStringView line = lineText(i);
      if (line[0] == fence[0] && beginsWith(line, fence)) return i;
    }
    return lineCount() - 1;
  }

  // A blank line, or one that would start any other block.
  bool endsParagraph(qsizetype i) {
    return isBlankLine(i) || fenceEnd(i) != none || isThematicBreak(i) || isHeading(i) || isQuote(i) || isListItem(i) ||
           opensTable(i) || mathEnd(i) != none || extensionOpener(i).has_value();
  }

  QStringView text_;
  const ExtensionRegistry& registry_;
  std::vector<Line> lines_;
  std::vector<char16_t> fenceStarts_;
  // Per line, the next code fence line and the next line holding "$$"; built
  // on first need so that repeated forward searches stay linear.
  std::vector<qsizetype> nextFenceLine_;
  std::vector<qsizetype> nextDollarLine_;
  Blocks blocks_;
};

}  // namespace

Blocks parse(QStringView text, const ExtensionRegistry& registry, bool atDocumentStart) {
  if (text.isEmpty()) return {};
  return scan(text, registry, atDocumentStart);
}

Blocks scan(QStringView text, const ExtensionRegistry& registry, bool atDocumentStart) {
  Q_ASSERT_X(!text.isEmpty(), "BlockParser::scan", "empty text");
  return Scanner(text, registry).run(atDocumentStart);
}

}  // namespace nv::BlockParser
