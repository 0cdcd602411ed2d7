// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/layout/ParagraphTypesetter.h"

#include <QFontMetricsF>
#include <QTextOption>
#include <algorithm>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "Platform/text/TextPieces.h"
#include "Platform/text/TextUtil.h"

namespace nv::platform {

namespace paragraphtypesetter {

QFont fontOf(const AttributeDict& attributes) {
  if (auto font = attributes.get<QFont>(AttrKey::font)) return *font;
  return QFont();
}

QFont markerFont(const QFont& font) {
  QFont marker = font;
  marker.setPointSizeF(0.1);
  return marker;
}

ParagraphStyle paragraphStyleOf(const AttributeDict& attributes) {
  if (auto style = attributes.get<ParagraphStyle>(AttrKey::paragraphStyle)) return *style;
  return ParagraphStyle();
}

namespace {

bool isZeroAdvance(const AttributeDict& attributes) {
  return attributes.get<bool>(AttrKey::zeroAdvance).value_or(false);
}

QColor colorOf(const AttributeDict& attributes, AttrKey key, Appearance appearance) {
  if (auto color = attributes.get<Color>(key)) return color->resolved(appearance);
  return QColor();
}

QTextCharFormat formatWithFont(const AttributeDict& attributes, Appearance appearance, QFont font) {
  QTextCharFormat format;
  format.setFont(font, QTextCharFormat::FontPropertiesAll);
  if (isZeroAdvance(attributes)) {
    format.setForeground(Qt::transparent);
    return format;
  }
  const QColor foreground = colorOf(attributes, AttrKey::foregroundColor, appearance);
  format.setForeground(foreground.isValid() ? foreground : QColor(Qt::black));
  if (attributes.get<int>(AttrKey::underlineStyle).value_or(0) != 0) {
    format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
    const QColor underline = colorOf(attributes, AttrKey::underlineColor, appearance);
    if (underline.isValid()) format.setUnderlineColor(underline);
  }
  return format;
}

struct LineMetrics {
  qreal ascent = 0, descent = 0, leading = 0;
  void include(const QFontMetricsF& fm) {
    ascent = std::max(ascent, fm.ascent());
    descent = std::max(descent, fm.descent());
    leading = std::max(leading, fm.leading());
  }
};

// The height a line of these metrics takes under `style`.
qreal lineHeight(const LineMetrics& m, const ParagraphStyle& style, bool usesFontLeading) {
  qreal h = m.ascent + m.descent + (usesFontLeading ? m.leading : 0);
  if (style.lineHeightMultiple > 0) h *= style.lineHeightMultiple;
  if (style.minimumLineHeight > 0) h = std::max(h, style.minimumLineHeight);
  if (style.maximumLineHeight > 0) h = std::min(h, style.maximumLineHeight);
  return h;
}

// Left and right edges of a line between the paddings and the indents.
std::pair<qreal, qreal> lineEdges(const ParagraphStyle& style, const TypesetOptions& o, bool first) {
  const qreal left = o.padding + (first ? style.firstLineHeadIndent : style.headIndent);
  const qreal right = style.tailIndent <= 0 ? o.width - o.padding + style.tailIndent : o.padding + style.tailIndent;
  return {left, std::max(left, right)};
}

QTextOption textOption(const ParagraphStyle& style, const QFont& font) {
  QTextOption option;
  switch (style.lineBreakMode) {
    case LineBreakMode::wordWrap:
      option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
      break;
    case LineBreakMode::charWrap:
      option.setWrapMode(QTextOption::WrapAnywhere);
      break;
    case LineBreakMode::clip:
      option.setWrapMode(QTextOption::NoWrap);
      break;
  }
  switch (style.alignment) {
    case TextAlignment::left:
      option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
      break;
    case TextAlignment::center:
      option.setAlignment(Qt::AlignHCenter);
      break;
    case TextAlignment::right:
      option.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
      break;
  }
  // Stops count from the line's start before indents; Qt counts from the
  // indented start, which is right for the first line (a wrapped line with
  // another indent keeps the first line's stops).
  QList<QTextOption::Tab> tabs;
  for (const TextTab& tab : style.tabStops) {
    if (tab.location <= style.firstLineHeadIndent) continue;
    const auto type = tab.alignment == TextAlignment::center  ? QTextOption::CenterTab
                      : tab.alignment == TextAlignment::right ? QTextOption::RightTab
                                                              : QTextOption::LeftTab;
    tabs.append(QTextOption::Tab(tab.location - style.firstLineHeadIndent, type));
  }
  option.setTabs(tabs);
  // Without a default interval, a tab after the last stop acts as a space.
  option.setTabStopDistance(style.defaultTabInterval > 0 ? style.defaultTabInterval
                                                         : QFontMetricsF(font).horizontalAdvance(u' '));
  return option;
}

}  // namespace

QTextCharFormat charFormat(const AttributeDict& attributes, Appearance appearance) {
  QFont font = fontOf(attributes);
  if (isZeroAdvance(attributes)) font = markerFont(font);
  if (auto kern = attributes.get<double>(AttrKey::kern); kern && *kern != 0)
    font.setLetterSpacing(QFont::AbsoluteSpacing, *kern);
  return formatWithFont(attributes, appearance, font);
}

namespace {

// Terminator length, the first line's paragraph style and the terminator's attributes.
struct ParagraphParts {
  qsizetype contents = 0;
  AttributeDict terminator;
  ParagraphStyle style;
};

ParagraphParts partsOf(const AttributedString& paragraph) {
  ParagraphParts parts;
  const QString& s = paragraph.string();
  const qsizetype n = s.size();
  parts.contents = n;
  if (n >= 2 && s[n - 2] == u'\r' && s[n - 1] == u'\n')
    parts.contents = n - 2;
  else if (n >= 1 && textutil::isParagraphTerminator(s[n - 1].unicode()))
    parts.contents = n - 1;
  const AttributeDict first = n > 0 ? paragraph.attributesAt(0) : AttributeDict();
  parts.terminator = n > 0 ? paragraph.attributesAt(parts.contents < n ? parts.contents : n - 1) : AttributeDict();
  parts.style = paragraphStyleOf(first);
  return parts;
}

// The places where Qt's word wrap may end a line: the line break
// opportunities and every whitespace character (Qt breaks after spaces
// wherever they stand), asked for at ever later positions.
class UnbreakableRuns {
 public:
  // Runs longer than this are broken anywhere first.
  static constexpr qsizetype longRun = 256;

  explicit UnbreakableRuns(QStringView text) : text_(text), breaks_(textutil::lineBreakOpportunities(text)) {}

  // The first place at or after `from` where a word may end: a break
  // opportunity after `from`, or a whitespace character; the text's length
  // when there is none.
  qsizetype nextCandidate(qsizetype from) {
    while (nextBreak_ < breaks_.size() && breaks_[nextBreak_] <= from) ++nextBreak_;
    if (space_ < from) {
      space_ = from;
      while (space_ < text_.size() && !text_[space_].isSpace()) ++space_;
    }
    const qsizetype lineBreak = nextBreak_ < breaks_.size() ? breaks_[nextBreak_] : text_.size();
    return std::min(lineBreak, space_);
  }

 private:
  QStringView text_;
  QList<qsizetype> breaks_;
  qsizetype nextBreak_ = 0;
  qsizetype space_ = -1;  // the first whitespace at or after the last `from`
};

// Markup drawn at a marker's size (hidden, or a closing backtick that only
// holds room) belongs to the text beside it: a line never ends just before
// such a run when the text after the run may not start a line ("コード`、"
// would otherwise put "、" first on the next line).
class MarkerRuns {
 public:
  explicit MarkerRuns(qsizetype length) : marker_(size_t(length), false) {}

  static bool isMarker(const QTextCharFormat& format) {
    const qreal points = format.font().pointSizeF();
    return points > 0 && points < 1;
  }
  void add(qsizetype from, qsizetype length) {
    std::fill_n(marker_.begin() + from, length, true);
    any_ = any_ || length > 0;
  }

  // Where the line from `start` should end instead of `end`: the last place
  // before `end` where the text around it may break, or `end` itself when
  // breaking there is fine or no earlier place is.
  qsizetype betterEnd(QStringView text, qsizetype start, qsizetype end) {
    if (!any_ || end >= text.size() || !marker_[size_t(end)] || mayBreakAt(text, start, end)) return end;
    if (!opportunities_) opportunities_ = textutil::lineBreakOpportunities(text);
    for (auto at = std::lower_bound(opportunities_->cbegin(), opportunities_->cend(), end);
         at != opportunities_->cbegin();) {
      const qsizetype earlier = *--at;
      if (earlier <= start) break;
      if (earlier < end && mayBreakAt(text, start, earlier)) return openingRunStart(text, start, earlier);
    }
    return end;
  }

 private:
  // Whether the text may break at `at` with the markers around it left out.
  bool mayBreakAt(QStringView text, qsizetype start, qsizetype at) const {
    qsizetype after = at;
    while (after < text.size() && marker_[size_t(after)]) ++after;
    qsizetype before = at;
    while (before > start && marker_[size_t(before - 1)]) --before;
    if (after >= text.size() || before <= start) return true;
    const QString pair = characterBefore(text, before) + characterAt(text, after);
    const QList<qsizetype> breaks = textutil::lineBreakOpportunities(pair);
    return breaks.contains(characterBefore(text, before).size());
  }
  // A run of markup after a space or a punctuation mark opens what follows
  // it: a break just after it moves before it.
  qsizetype openingRunStart(QStringView text, qsizetype start, qsizetype at) const {
    qsizetype from = at;
    while (from > start && marker_[size_t(from - 1)]) --from;
    if (from == at || from <= start) return at;
    const QChar before = text[from - 1];
    return before.isSpace() || before.isPunct() ? from : at;
  }
  static QString characterBefore(QStringView text, qsizetype at) {
    const qsizetype from = at >= 2 && text[at - 1].isLowSurrogate() && text[at - 2].isHighSurrogate() ? at - 2 : at - 1;
    return text.sliced(from, at - from).toString();
  }
  static QString characterAt(QStringView text, qsizetype at) {
    const qsizetype length =
        at + 1 < text.size() && text[at].isHighSurrogate() && text[at + 1].isLowSurrogate() ? 2 : 1;
    return text.sliced(at, length).toString();
  }

  std::vector<bool> marker_;
  bool any_ = false;
  std::optional<QList<qsizetype>> opportunities_;
};

// The piece `piece` of the contents on a QTextLayout broken into lines at
// x, character indices in the piece; the attachments found on the way go
// to `attachments` (paragraph indices).
std::unique_ptr<QTextLayout> layOutLines(const AttributedString& paragraph, const ParagraphParts& parts,
                                         const TypesetOptions& o, Range piece,
                                         std::vector<TypesetAttachment>& attachments) {
  const QString& s = paragraph.string();
  const QFont terminatorFont = fontOf(parts.terminator);
  QList<QTextLayout::FormatRange> formats;
  // Making a format is dear, and a long line of markup alternates between a
  // few attribute sets: the last ones made are kept for the runs after them.
  constexpr size_t keptFormats = 8;
  std::vector<std::pair<AttributeDict, QTextCharFormat>> recent;
  size_t oldest = 0;
  const auto formatOf = [&](const AttributeDict& a) -> QTextCharFormat {
    for (const auto& [attributes, format] : recent) {
      if (attributes == a) return format;
    }
    QTextCharFormat format = charFormat(a, o.appearance);
    if (recent.size() < keptFormats) {
      recent.emplace_back(a, format);
    } else {
      recent[oldest] = {a, format};
      oldest = (oldest + 1) % keptFormats;
    }
    return format;
  };
  const qsizetype base = piece.location;
  const size_t firstAttachment = attachments.size();
  MarkerRuns markers(piece.length);
  paragraph.enumerateAttributes(piece, {}, [&](const AttributeDict& a, Range r, bool&) {
    const QTextCharFormat format = formatOf(a);
    if (MarkerRuns::isMarker(format)) markers.add(r.location - base, r.length);
    const auto attachment = a.get<TextAttachmentRef>(AttrKey::attachment);
    qsizetype from = r.location;
    if (attachment && *attachment) {
      QFont room = markerFont(fontOf(a));
      room.setLetterSpacing(QFont::AbsoluteSpacing, (*attachment)->bounds.width());
      const QTextCharFormat roomFormat = formatWithFont(a, o.appearance, room);
      for (qsizetype i = r.location; i < r.end(); ++i) {
        if (s[i] != QChar(TextAttachment::character)) continue;
        if (i > from) formats.append({int(from - base), int(i - from), format});
        formats.append({int(i - base), 1, roomFormat});
        attachments.push_back({i, *attachment});
        from = i + 1;
      }
    }
    if (r.end() > from) formats.append({int(from - base), int(r.end() - from), format});
  });

  // Qt takes U+FFFC for an object of a text document and gives it no room;
  // a word joiner in its place carries the reserved width instead.
  QString shaped = s.mid(piece.location, piece.length);
  for (size_t i = firstAttachment; i < attachments.size(); ++i) shaped[attachments[i].index - base] = QChar(0x2060);
  auto layout = std::make_unique<QTextLayout>(shaped, terminatorFont);
  layout->setTextOption(textOption(parts.style, terminatorFont));
  layout->setFormats(formats);
  // Without the glyph cache Qt frees the shaped glyphs once the lines are
  // made and after each draw, and analyses and shapes the whole paragraph
  // again for the next draw or position asked (the x of a caret, a
  // background or a mark). The glyphs are kept instead: they live as long as
  // the layout, which only the most recent paragraphs hold.
  layout->setCacheEnabled(true);
  std::optional<UnbreakableRuns> runs;
  if (piece.length > UnbreakableRuns::longRun && parts.style.lineBreakMode == LineBreakMode::wordWrap) {
    runs.emplace(QStringView(shaped));
  }
  const QTextOption wordWrap = layout->textOption();
  QTextOption anywhere = wordWrap;
  anywhere.setWrapMode(QTextOption::WrapAnywhere);
  layout->beginLayout();
  qsizetype start = 0;
  for (int i = 0;; ++i) {
    QTextLine line = layout->createLine();
    if (!line.isValid()) break;
    const auto [left, right] = lineEdges(parts.style, o, i == 0 && piece.location == 0);
    // Qt looks for a word's end before it breaks a word that does not fit:
    // in a long run without a place to break, every line would measure the
    // whole rest of the run. Such a line is broken anywhere first, which is
    // what the word wrap falls back to, and kept when it ends before the
    // run does.
    const qsizetype candidate = runs ? runs->nextCandidate(start) : start;
    if (candidate - start > UnbreakableRuns::longRun) {
      layout->setTextOption(anywhere);
      line.setLineWidth(right - left);
      layout->setTextOption(wordWrap);
      if (line.textStart() + line.textLength() >= candidate) line.setLineWidth(right - left);
    } else {
      line.setLineWidth(right - left);
    }
    if (parts.style.lineBreakMode == LineBreakMode::wordWrap) {
      const qsizetype end = line.textStart() + line.textLength();
      const qsizetype better = markers.betterEnd(QStringView(shaped), line.textStart(), end);
      if (better != end) line.setNumColumns(int(better - line.textStart()), right - left);
    }
    line.setPosition(QPointF(left, 0));
    start = line.textStart() + line.textLength();
  }
  layout->endLayout();
  return layout;
}

// The lines of a piece's layout; `attachments` are the piece's (paragraph indices).
std::shared_ptr<const std::vector<PieceLine>> linesOf(const QTextLayout& layout, qsizetype base,
                                                      const std::vector<TypesetAttachment>& attachments) {
  auto lines = std::make_shared<std::vector<PieceLine>>();
  lines->reserve(size_t(layout.lineCount()));
  auto next = attachments.begin();
  for (int i = 0; i < layout.lineCount(); ++i) {
    const QTextLine line = layout.lineAt(i);
    PieceLine l;
    l.start = line.textStart();
    l.length = line.textLength();
    l.x = line.position().x();
    const QRectF natural = line.naturalTextRect();
    l.naturalX = natural.x();
    l.naturalWidth = line.naturalTextWidth();
    l.naturalHeight = natural.height();
    l.qtAscent = line.ascent();
    if (l.length > 0) {
      l.ascent = line.ascent();
      l.descent = line.descent();
      l.leading = line.leading();
    }
    while (next != attachments.end() && next->index < base + l.start + l.length) {
      const QRectF b = next->attachment->bounds;
      l.ascent = std::max(l.ascent, b.y() + b.height());
      l.descent = std::max(l.descent, -b.y());
      ++next;
    }
    lines->push_back(l);
  }
  return lines;
}

// Whether the pieces of `previous` may stand for the same stretches here.
bool reusable(const TypesetReuse& reuse, const ParagraphParts& parts, const TypesetOptions& o, qsizetype length) {
  const TypesetParagraph* previous = reuse.previous.get();
  if (!previous || previous->pieces.size() < 2 || reuse.changed.isNotFound()) return false;
  if (previous->text.length() + reuse.delta != length || reuse.changed.end() > length) return false;
  const TypesetOptions& p = previous->options;
  if (p.width != o.width || p.padding != o.padding || p.usesFontLeading != o.usesFontLeading ||
      p.appearance != o.appearance)
    return false;
  const ParagraphParts before = partsOf(previous->text);
  return before.style == parts.style && fontOf(before.terminator) == fontOf(parts.terminator);
}

// Paragraphs' piece layouts held, oldest first, with the stamp of the
// layout's making and its length; past the bounds the oldest give theirs up.
void noteLayoutMade(const TypesetParagraph& paragraph, int piece, qsizetype length, quint64& stamp) {
  constexpr size_t bound = 512;
  constexpr qsizetype unitBound = 1 << 20;
  struct Made {
    std::weak_ptr<const TypesetParagraph> paragraph;
    int piece;
    qsizetype length;
    quint64 stamp;
  };
  thread_local std::deque<Made> made;
  thread_local qsizetype units = 0;
  thread_local quint64 next = 0;
  stamp = ++next;
  made.push_back({paragraph.weak_from_this(), piece, length, stamp});
  units += length;
  while (made.size() > bound || (units > unitBound && made.size() > 1)) {
    const Made oldest = made.front();
    made.pop_front();
    units -= oldest.length;
    if (const auto held = oldest.paragraph.lock()) held->releaseLayoutMadeAt(oldest.piece, oldest.stamp);
  }
}

}  // namespace

std::shared_ptr<const TypesetParagraph> typeset(const AttributedString& paragraph, const TypesetOptions& o,
                                                const TypesetReuse& reuse) {
  // Laid out again with nothing changed (a view placing it anew): the
  // earlier layout stands as it is.
  if (const auto& previous = reuse.previous;
      previous && reuse.delta == 0 && reuse.changed.isEmpty() && previous->options == o && previous->text == paragraph)
    return previous;
  auto result = std::make_shared<TypesetParagraph>();
  TypesetParagraph& p = *result;
  p.text = paragraph;
  p.options = o;
  const ParagraphParts parts = partsOf(paragraph);
  const qsizetype n = paragraph.length();
  const qsizetype contents = parts.contents;
  p.contentsLength = contents;
  const AttributeDict& terminator = parts.terminator;
  const ParagraphStyle& style = parts.style;
  const QFont terminatorFont = fontOf(terminator);

  // The pieces: those of an earlier layout the change left alone, the
  // others laid out here.
  std::vector<std::unique_ptr<QTextLayout>> made;
  // Per piece, the earlier paragraph's piece it keeps (-1: laid out here).
  std::vector<int> keptFrom;
  const auto layOutPiece = [&](Range range) {
    std::vector<TypesetAttachment> found;
    auto layout = layOutLines(paragraph, parts, o, range, found);
    TypesetPiece piece;
    piece.start = range.location;
    piece.length = range.length;
    piece.lines = linesOf(*layout, range.location, found);
    p.pieces.push_back(piece);
    p.attachments.insert(p.attachments.end(), found.begin(), found.end());
    made.push_back(std::move(layout));
    keptFrom.push_back(-1);
  };
  const auto keepPiece = [&](const TypesetParagraph& previous, size_t index, qsizetype shift) {
    TypesetPiece piece = previous.pieces[index];
    piece.start += shift;
    p.pieces.push_back(piece);
    keptFrom.push_back(int(index));
    const Range old = previous.pieces[index].range();
    const auto first = std::lower_bound(previous.attachments.begin(), previous.attachments.end(), old.location,
                                        [](const TypesetAttachment& a, qsizetype at) { return a.index < at; });
    for (auto a = first; a != previous.attachments.end() && a->index < old.end(); ++a)
      p.attachments.push_back({a->index + shift, a->attachment});
    // The earlier paragraph gives up the piece's Qt layout: it is seldom
    // drawn again, and makes it anew if it is.
    std::unique_ptr<QTextLayout> layout;
    if (index < previous.layouts_.size()) {
      layout = std::move(previous.layouts_[index].layout);
      previous.layouts_[index].stamp = 0;
    }
    made.push_back(std::move(layout));
  };
  size_t keptBefore = 0;  // pieces kept from before the change, where they were
  if (contents <= piecesFrom) {
    layOutPiece(Range(0, contents));
  } else if (reusable(reuse, parts, o, n)) {
    const TypesetParagraph& previous = *reuse.previous;
    const std::vector<TypesetPiece>& old = previous.pieces;
    // Pieces that end before the change (its neighbours are laid out again
    // with it, so that typing at a piece's end grows that piece).
    size_t before = 0;
    while (before < old.size() && old[before].range().end() < reuse.changed.location) ++before;
    size_t after = old.size();
    while (after > before && old[after - 1].start > reuse.changed.end() - reuse.delta) --after;
    const qsizetype from = before > 0 ? old[before - 1].range().end() : 0;
    const qsizetype to = after < old.size() ? old[after].start + reuse.delta : contents;
    for (size_t i = 0; i < before; ++i) keepPiece(previous, i, 0);
    keptBefore = before;
    std::vector<Range> middle;
    if (to > from) cutTextPieces(paragraph.string(), from, to, pieceLength, middle);
    for (const Range range : middle) layOutPiece(range);
    for (size_t i = after; i < old.size(); ++i) keepPiece(previous, i, reuse.delta);
  } else {
    std::vector<Range> ranges;
    cutTextPieces(paragraph.string(), 0, contents, pieceLength, ranges);
    for (const Range range : ranges) layOutPiece(range);
  }

  // An earlier layout held by nothing but the reuse gives up its line
  // records: those of the pieces before the change stay where they are, and
  // only the ones after it are copied (typing at a long line's end copies
  // none of its tens of thousands).
  std::vector<TypesetLine> tail;  // the earlier lines from the first one not kept in place
  qsizetype tailFrom = 0;
  const bool inPlace = keptBefore > 0 && reuse.previous.use_count() == 1;
  if (inPlace) {
    std::vector<TypesetLine>& earlier = const_cast<TypesetParagraph&>(*reuse.previous).lines;
    const TypesetPiece& last = reuse.previous->pieces[keptBefore - 1];
    tailFrom = last.firstLine + qsizetype(last.lines->size());
    tail.assign(earlier.begin() + tailFrom, earlier.end());
    earlier.resize(size_t(tailFrom));
    p.lines = std::move(earlier);
  }
  const QFontMetricsF terminatorMetrics(terminatorFont);
  qreal y = style.paragraphSpacingBefore;
  size_t lineCount = 1;
  for (const TypesetPiece& piece : p.pieces) lineCount += piece.lines->size();
  // Room to spare for the lines a few more keys add, so that records given
  // up by an earlier layout are not moved again on every key.
  if (p.lines.capacity() < lineCount) p.lines.reserve(inPlace ? lineCount + lineCount / 8 : lineCount);
  for (size_t k = 0; k < p.pieces.size(); ++k) {
    TypesetPiece& piece = p.pieces[k];
    const std::vector<PieceLine>& lines = *piece.lines;
    const bool lastPiece = k + 1 == p.pieces.size();
    if (inPlace && k < keptBefore) {
      // Where it was, unmoved: nothing before it changed.
      if (k == 0) p.glyphBounds |= reuse.previous->glyphBounds;
      y = p.lines[size_t(piece.firstLine) + lines.size() - 1].typographicBounds.bottom();
      if (!lastPiece) y += style.lineSpacing;
      continue;
    }
    piece.firstLine = int(p.lines.size());
    if (keptFrom[k] >= 0) {
      // A kept piece's lines are the earlier ones, moved: its last line is
      // the paragraph's last only if it was before (else the change would
      // have reached it).
      const TypesetParagraph& previous = *reuse.previous;
      const TypesetPiece& old = previous.pieces[size_t(keptFrom[k])];
      const qsizetype shift = piece.start - old.start;
      const std::vector<TypesetLine>& source = inPlace ? tail : previous.lines;
      const qsizetype first = old.firstLine - (inPlace ? tailFrom : 0);
      const qreal dy = y - source[size_t(first)].typographicBounds.y();
      if (k == 0 || keptFrom[k - 1] < 0) p.glyphBounds |= previous.glyphBounds.translated(0, dy);
      const auto from = source.begin() + first;
      const size_t begin = p.lines.size();
      p.lines.insert(p.lines.end(), from, from + qsizetype(lines.size()));
      for (size_t i = begin; i < p.lines.size(); ++i) {
        TypesetLine& t = p.lines[i];
        t.characterRange = t.characterRange.shifted(shift);
        t.typographicBounds.translate(0, dy);
        t.baseline += dy;
        t.piece = int(k);
      }
      y = p.lines.back().typographicBounds.bottom();
      if (!lastPiece) y += style.lineSpacing;
      continue;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
      const PieceLine& line = lines[i];
      const bool last = lastPiece && i + 1 == lines.size();
      LineMetrics m{line.ascent, line.descent, line.leading};
      if (last || line.length == 0) m.include(terminatorMetrics);
      const qreal h = lineHeight(m, style, o.usesFontLeading);
      const qreal baseline = y + h - m.descent;
      const Range local(piece.start + line.start, line.length);
      TypesetLine t;
      t.characterRange = last ? Range::fromBounds(local.location, n) : local;
      t.typographicBounds = QRectF(line.naturalX, y, line.naturalWidth, h);
      t.baseline = baseline;
      t.descent = m.descent;
      t.layoutLine = int(i);
      t.piece = int(k);
      p.lines.push_back(t);
      p.glyphBounds |= QRectF(line.naturalX, baseline - line.qtAscent, line.naturalWidth, line.naturalHeight);
      y += h;
      if (!last) y += style.lineSpacing;
    }
  }
  y += style.paragraphSpacing;

  if (o.extraLine) {
    const AttributeDict& a = o.extraLineAttributes.isEmpty() ? terminator : o.extraLineAttributes;
    const ParagraphStyle extraStyle = paragraphStyleOf(a);
    LineMetrics m;
    m.include(QFontMetricsF(fontOf(a)));
    y += extraStyle.paragraphSpacingBefore;
    const qreal h = lineHeight(m, extraStyle, o.usesFontLeading);
    const auto [left, right] = lineEdges(extraStyle, o, true);
    const qreal x = extraStyle.alignment == TextAlignment::center  ? (left + right) / 2
                    : extraStyle.alignment == TextAlignment::right ? right
                                                                   : left;
    TypesetLine t;
    t.characterRange = Range(n, 0);
    t.typographicBounds = QRectF(x, y, 0, h);
    t.baseline = y + h - m.descent;
    t.descent = m.descent;
    t.piece = int(p.pieces.size()) - 1;
    p.lines.push_back(t);
    y += h + extraStyle.paragraphSpacing;
  }
  p.height = y;
  p.layouts_.resize(p.pieces.size());
  for (size_t k = 0; k < made.size(); ++k) {
    if (!made[k]) continue;
    p.position(int(k), *made[k]);
    p.hold(int(k), std::move(made[k]));
  }
  return result;
}

}  // namespace paragraphtypesetter

void TypesetParagraph::position(int piece, QTextLayout& layout) const {
  const TypesetPiece& pc = pieces[size_t(piece)];
  const int count = std::min<int>(layout.lineCount(), int(pc.lines->size()));
  for (int i = 0; i < count; ++i) {
    QTextLine line = layout.lineAt(i);
    line.setPosition(QPointF(line.position().x(), lines[size_t(pc.firstLine + i)].baseline - line.ascent()));
  }
}

void TypesetParagraph::hold(int piece, std::unique_ptr<QTextLayout> layout) const {
  Held& held = layouts_[size_t(piece)];
  held.layout = std::move(layout);
  paragraphtypesetter::noteLayoutMade(*this, piece, std::max<qsizetype>(pieces[size_t(piece)].length, 1), held.stamp);
}

qreal TypesetParagraph::xForIndex(const TypesetLine& line, qsizetype index) const {
  if (line.layoutLine < 0) return line.typographicBounds.x();
  const TypesetPiece& piece = pieces[size_t(line.piece)];
  const QTextLine l = layout(line.piece).lineAt(line.layoutLine);
  const qsizetype end = std::min<qsizetype>(l.textStart() + l.textLength(), piece.length);
  int cursor = int(std::clamp<qsizetype>(index - piece.start, l.textStart(), std::max<qsizetype>(end, l.textStart())));
  return l.cursorToX(&cursor);
}

const QTextLayout& TypesetParagraph::layout(int piece) const {
  if (layouts_.size() < pieces.size()) layouts_.resize(pieces.size());
  if (!layouts_[size_t(piece)].layout) {
    std::vector<TypesetAttachment> attachments;
    auto made = paragraphtypesetter::layOutLines(text, paragraphtypesetter::partsOf(text), options,
                                                 pieces[size_t(piece)].range(), attachments);
    position(piece, *made);
    hold(piece, std::move(made));
  }
  return *layouts_[size_t(piece)].layout;
}

void TypesetParagraph::releaseLayoutMadeAt(int piece, quint64 stamp) const {
  if (size_t(piece) < layouts_.size() && stamp == layouts_[size_t(piece)].stamp) layouts_[size_t(piece)].layout.reset();
}

namespace {
// Glyphs may reach past their line box: a margin of a few lines.
constexpr qreal overflowMargin = 200;
}  // namespace

std::pair<size_t, size_t> TypesetParagraph::linesBetween(qreal top, qreal bottom) const {
  const auto first = std::partition_point(lines.begin(), lines.end(), [&](const TypesetLine& line) {
    return line.typographicBounds.bottom() + overflowMargin < top;
  });
  const auto end = std::partition_point(first, lines.end(), [&](const TypesetLine& line) {
    return line.typographicBounds.y() - overflowMargin <= bottom;
  });
  return {size_t(first - lines.begin()), size_t(end - lines.begin())};
}

std::pair<int, int> TypesetParagraph::piecesBetween(qreal top, qreal bottom) const {
  constexpr qreal margin = overflowMargin;
  const auto bottomOf = [&](const TypesetPiece& piece) {
    return lines[size_t(piece.firstLine) + piece.lines->size() - 1].typographicBounds.bottom();
  };
  const auto topOf = [&](const TypesetPiece& piece) { return lines[size_t(piece.firstLine)].typographicBounds.y(); };
  int first = 0, end = int(pieces.size());
  while (first + 1 < end && bottomOf(pieces[size_t(first)]) + margin < top) ++first;
  while (end > first + 1 && topOf(pieces[size_t(end - 1)]) - margin > bottom) --end;
  return {first, end};
}

}  // namespace nv::platform
