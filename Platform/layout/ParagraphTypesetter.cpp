// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/layout/ParagraphTypesetter.h"

#include <QFontMetricsF>
#include <QTextOption>
#include <algorithm>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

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

// The contents on a QTextLayout broken into lines at x; the attachments found on the way go to `attachments`.
std::unique_ptr<QTextLayout> layOutLines(const AttributedString& paragraph, const ParagraphParts& parts,
                                         const TypesetOptions& o, std::vector<TypesetAttachment>& attachments) {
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
  MarkerRuns markers(parts.contents);
  paragraph.enumerateAttributes(Range(0, parts.contents), {}, [&](const AttributeDict& a, Range r, bool&) {
    const QTextCharFormat format = formatOf(a);
    if (MarkerRuns::isMarker(format)) markers.add(r.location, r.length);
    const auto attachment = a.get<TextAttachmentRef>(AttrKey::attachment);
    qsizetype from = r.location;
    if (attachment && *attachment) {
      QFont room = markerFont(fontOf(a));
      room.setLetterSpacing(QFont::AbsoluteSpacing, (*attachment)->bounds.width());
      const QTextCharFormat roomFormat = formatWithFont(a, o.appearance, room);
      for (qsizetype i = r.location; i < r.end(); ++i) {
        if (s[i] != QChar(TextAttachment::character)) continue;
        if (i > from) formats.append({int(from), int(i - from), format});
        formats.append({int(i), 1, roomFormat});
        attachments.push_back({i, *attachment});
        from = i + 1;
      }
    }
    if (r.end() > from) formats.append({int(from), int(r.end() - from), format});
  });

  // Qt takes U+FFFC for an object of a text document and gives it no room;
  // a word joiner in its place carries the reserved width instead.
  QString shaped = s.left(parts.contents);
  for (const TypesetAttachment& a : attachments) shaped[a.index] = QChar(0x2060);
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
  if (parts.contents > UnbreakableRuns::longRun && parts.style.lineBreakMode == LineBreakMode::wordWrap) {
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
    const auto [left, right] = lineEdges(parts.style, o, i == 0);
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

// Paragraphs holding a Qt layout, oldest first, with the stamp of the
// layout's making; past the bound the oldest give theirs up.
void noteLayoutMade(const TypesetParagraph& paragraph, quint64& stamp) {
  constexpr size_t bound = 512;
  thread_local std::deque<std::pair<std::weak_ptr<const TypesetParagraph>, quint64>> made;
  thread_local quint64 next = 0;
  stamp = ++next;
  made.emplace_back(paragraph.weak_from_this(), stamp);
  while (made.size() > bound) {
    const auto [weak, madeStamp] = made.front();
    made.pop_front();
    if (const auto held = weak.lock()) held->releaseLayoutMadeAt(madeStamp);
  }
}

}  // namespace

std::shared_ptr<const TypesetParagraph> typeset(const AttributedString& paragraph, const TypesetOptions& o) {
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
  p.layout_ = layOutLines(paragraph, parts, o, p.attachments);

  const QFontMetricsF terminatorMetrics(terminatorFont);
  qreal y = style.paragraphSpacingBefore;
  const int lineCount = p.layout_->lineCount();
  for (int i = 0; i < lineCount; ++i) {
    QTextLine line = p.layout_->lineAt(i);
    const bool last = i == lineCount - 1;
    LineMetrics m;
    if (line.textLength() > 0) m = {line.ascent(), line.descent(), line.leading()};
    const Range local(line.textStart(), line.textLength());
    for (const TypesetAttachment& a : p.attachments) {
      if (!local.contains(a.index)) continue;
      const QRectF b = a.attachment->bounds;
      m.ascent = std::max(m.ascent, b.y() + b.height());
      m.descent = std::max(m.descent, -b.y());
    }
    if (last || line.textLength() == 0) m.include(terminatorMetrics);
    const qreal h = lineHeight(m, style, o.usesFontLeading);
    const qreal baseline = y + h - m.descent;
    line.setPosition(QPointF(line.position().x(), baseline - line.ascent()));
    TypesetLine t;
    t.characterRange = last ? Range::fromBounds(local.location, n) : local;
    const QRectF natural = line.naturalTextRect();
    t.typographicBounds = QRectF(natural.x(), y, line.naturalTextWidth(), h);
    t.baseline = baseline;
    t.descent = m.descent;
    t.layoutLine = i;
    p.lines.push_back(t);
    p.glyphBounds |= natural;
    y += h;
    if (!last) y += style.lineSpacing;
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
    p.lines.push_back(t);
    y += h + extraStyle.paragraphSpacing;
  }
  p.height = y;
  noteLayoutMade(p, p.layoutStamp_);
  return result;
}

}  // namespace paragraphtypesetter

qreal TypesetParagraph::xForIndex(const TypesetLine& line, qsizetype index) const {
  if (line.layoutLine < 0) return line.typographicBounds.x();
  const QTextLine l = layout().lineAt(line.layoutLine);
  const qsizetype end = std::min<qsizetype>(l.textStart() + l.textLength(), contentsLength);
  int cursor = int(std::clamp<qsizetype>(index, l.textStart(), std::max<qsizetype>(end, l.textStart())));
  return l.cursorToX(&cursor);
}

const QTextLayout& TypesetParagraph::layout() const {
  if (!layout_) {
    std::vector<TypesetAttachment> attachments;
    layout_ = paragraphtypesetter::layOutLines(text, paragraphtypesetter::partsOf(text), options, attachments);
    for (const TypesetLine& t : lines) {
      if (t.layoutLine < 0) continue;
      QTextLine line = layout_->lineAt(t.layoutLine);
      line.setPosition(QPointF(line.position().x(), t.baseline - line.ascent()));
    }
    paragraphtypesetter::noteLayoutMade(*this, layoutStamp_);
  }
  return *layout_;
}

void TypesetParagraph::releaseLayoutMadeAt(quint64 stamp) const {
  if (stamp == layoutStamp_) layout_.reset();
}

}  // namespace nv::platform
