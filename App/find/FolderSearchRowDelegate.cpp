// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/find/FolderSearchRowDelegate.h"

#include <QPainter>
#include <QTextLayout>
#include <QWidget>
#include <algorithm>
#include <optional>
#include <vector>

#include "App/chrome/SelectedRowBackground.h"
#include "App/chrome/SymbolPixmap.h"
#include "App/find/FolderSearchRows.h"
#include "App/find/FolderSearchText.h"
#include "Platform/runtime/EffectiveAppearance.h"

namespace nv {

namespace {

// Turns the rows' places into heights and pixels. sizeHint gets a hit's height from lineCount,
// which compares the stored preview width with the room for text and so needs no layout. paint
// hands over to paintFile or paintHit; paintHit and shownSnippet both take their lines from
// snippet, which lays text out on demand and keeps it by place. snippet asks lineCount as well, so
// the lines drawn agree with the height given. The kept snippets depend on width_ and style_,
// which is why setWidth and setStyle drop them.
constexpr qreal rowLabelPoints = 12;
constexpr qreal rowCountPoints = 11;
constexpr qreal rowHitPoints = 12;
constexpr int rowSpacing = 5;
constexpr int rowSymbolPoints = 14;
constexpr int rowChevronPoints = 10;
constexpr int rowFileInsetVertical = 3;
constexpr int rowFileInsetRight = 4;
constexpr int rowHitPadding = 3;
constexpr int rowHitInsetRight = 4;
constexpr int rowHitsBottom = 2;
constexpr int rowSnippetsKept = 256;
// The characters before a match that a snippet started at the match keeps.
constexpr qsizetype rowMatchContext = 12;

// The document goes in the upper 32 bits and the hit in the lower: file 1, hit 2 gives 4294967298.
// The cast to quint32 keeps a negative hit from spilling into the document's half.
quint64 rowKey(FolderSearchRows::Place place) { return (quint64(place.file) << 32) | quint32(place.hit); }

// The snippet's runs from `offset` on, as formats of the text that starts
// there, in the colours of `appearance`.
QList<QTextLayout::FormatRange> rowSnippetFormats(const platform::AttributedString& snippet, qsizetype offset,
                                                  platform::Appearance appearance) {
  QList<QTextLayout::FormatRange> formats;
  snippet.enumerateAttributes(
      platform::Range(0, snippet.length()), {},
      [&](const platform::AttributeDict& attributes, platform::Range range, bool&) {
        // With offset 12, a run over 0 to 10 is dropped, and one over 10 to 30 becomes start 0,
        // length 18.
        const qsizetype start = std::max(range.location, offset);
        if (range.end() <= start) return;
        QTextLayout::FormatRange format;
        format.start = int(start - offset);
        format.length = int(range.end() - start);
        // Only the foreground is carried over; paintHit fills the match's background itself,
        // beneath the text.
        if (const auto color = attributes.get<platform::Color>(platform::AttrKey::foregroundColor))
          format.format.setForeground(color->resolved(appearance));
        formats.append(format);
      });
  return formats;
}

}  // namespace

// One hit's snippet laid out for a width: at most two lines, the last cut
// for an ellipsis when the text goes on. When the match would fall in the
// cut, the text starts a little before the match instead, after an
// ellipsis.
struct FolderSearchRowDelegate::Snippet {
  // Each line has its own layout, which holds the snippet from `offset` to its end but has a
  // single line created in it. lineAt(0) is therefore all that shows of it.
  struct Line {
    std::unique_ptr<QTextLayout> layout;
    qsizetype offset = 0;     // in the snippet
    bool cut = false;         // "…" follows
    bool leadingCut = false;  // "…" comes first
  };
  std::vector<Line> lines;
  // The range counts from the start of the snippet, not of a line, so it stays valid when the
  // shown text starts later.
  std::optional<std::pair<platform::Range, QColor>> highlight;
  QColor ellipsisColor;
};

FolderSearchRowDelegate::FolderSearchRowDelegate(const FolderSearchRows& rows, const WindowStyle& style, QWidget& view)
    : QAbstractItemDelegate(&view), rows_(rows), view_(view), style_(style) {
  labelFont_ = view.font();
  labelFont_.setPointSizeF(rowLabelPoints);
  labelFont_.setWeight(QFont::Medium);
  countFont_ = view.font();
  countFont_.setPointSizeF(rowCountPoints);
  hitFont_ = view.font();
  hitFont_.setPointSizeF(rowHitPoints);
  // The symbol sets the least height: a label font 12 pixels high still gives 14 + 2 * 3 = 20.
  labelHeight_ = std::max(QFontMetrics(labelFont_).height(), rowSymbolPoints) + 2 * rowFileInsetVertical;
  hitLineSpacing_ = QFontMetrics(hitFont_).lineSpacing();
  drawSymbols();
}

FolderSearchRowDelegate::~FolderSearchRowDelegate() = default;

// There is no early return for an equal style, because the symbols and kept snippets hold resolved
// colours, which change with the appearance while the style stays the same.
void FolderSearchRowDelegate::setStyle(const WindowStyle& style) {
  style_ = style;
  snippets_.clear();
  drawSymbols();
}

void FolderSearchRowDelegate::setWidth(int width) {
  // Without this check, a repeated call with the same width would throw away layouts that are
  // still good.
  if (width == width_) return;
  width_ = width;
  snippets_.clear();
}

QColor FolderSearchRowDelegate::color(const platform::Color& color) const {
  return color.resolved(platform::EffectiveAppearance::instance().of(&view_));
}

void FolderSearchRowDelegate::drawSymbols() {
  const QColor secondary = color(style_.secondaryText);
  const qreal ratio = view_.devicePixelRatioF();
  expanded_ = symbolPixmap(u"chevron.down", secondary, rowChevronPoints, ratio);
  folded_ = symbolPixmap(u"chevron.right", secondary, rowChevronPoints, ratio);
  document_ = symbolPixmap(u"doc.text", secondary, rowSymbolPoints, ratio);
}

qreal FolderSearchRowDelegate::hitTextWidth() const {
  // A width of 240 leaves 240 - 10 - 18 - 4 - 6 = 202 for text. The floor of 1 covers the time
  // before setWidth and very narrow views.
  return std::max(width_ - marginLeft - hitIndent - rowHitInsetRight - marginRight, 1);
}

// Relies on preview widths measured in hitFont_. With 202 of room, a width of 202 takes one line
// and 202.5 takes two; a document's row or a row out of range gives 0.
int FolderSearchRowDelegate::lineCount(const QModelIndex& index) const {
  const FolderSearchRows::Place place = rows_.placeAt(index.row());
  if (place.file < 0 || place.isFile()) return 0;
  // Wrapped at words or anywhere, a text needs a second line exactly when
  // it is wider than the first.
  return rows_.previewWidth(place) > hitTextWidth() ? hitMaxLines : 1;
}

// The gap belongs to the row below it, so the first document has none.
int FolderSearchRowDelegate::fileRowHeight(int file) const { return labelHeight_ + (file > 0 ? fileSpacing : 0); }

QSize FolderSearchRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
  const FolderSearchRows::Place place = rows_.placeAt(index.row());
  if (place.file < 0) return {width_, 0};
  if (place.isFile()) return {width_, fileRowHeight(int(place.file))};
  // The last hit's row carries the space that closes its document. At a line spacing of 15, two
  // lines take 30 + 6 = 36, or 38 in the last row.
  const bool last = place.hit == rows_.files()[place.file].file.hits.size() - 1;
  const int height = lineCount(index) * hitLineSpacing_ + 2 * rowHitPadding + (last ? rowHitsBottom : 0);
  return {width_, height};
}

QRect FolderSearchRowDelegate::disclosureRect(const QRect& row) const {
  // Measured up from the bottom, since the gap between documents lies at the top; the box comes
  // out the same whether or not the caller has taken the gap off. QRect::bottom() is the last
  // pixel inside, hence the + 1.
  const QRect header(row.left(), row.bottom() + 1 - labelHeight_, row.width(), labelHeight_);
  return {header.left() + marginLeft, header.center().y() - rowChevronPoints / 2, rowChevronPoints, rowChevronPoints};
}

void FolderSearchRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
  const FolderSearchRows::Place place = rows_.placeAt(index.row());
  if (place.file < 0) return;
  painter->save();
  QRect row = option.rect;
  // The gaps counted in sizeHint come off again here, so that the focus background covers the
  // content and not the spacing around it.
  if (place.isFile() && place.file > 0) row.setTop(row.top() + fileSpacing);
  if (!place.isFile() && place.hit == rows_.files()[place.file].file.hits.size() - 1)
    row.setBottom(row.bottom() - rowHitsBottom);
  if (option.state & QStyle::State_HasFocus) {
    const QRectF selected = QRectF(row).adjusted(marginLeft / 2.0, 0, -marginRight / 2.0, 0);
    SelectedRowBackground::paint(*painter, selected, true, style_, view_);
  }
  if (place.isFile()) {
    paintFile(*painter, row, int(place.file));
  } else {
    paintHit(*painter, row, index);
  }
  painter->restore();
}

void FolderSearchRowDelegate::paintFile(QPainter& painter, const QRect& row, int file) const {
  // The count is placed from the right edge first; what remains between the symbol and the count
  // is shared by name and folder, name first.
  const FolderSearchFile& entry = rows_.files()[file];
  const QRect chevron = disclosureRect(row);
  painter.drawPixmap(chevron, entry.isExpanded ? expanded_ : folded_);
  // For a row starting at 0 the chevron covers 10 to 19, the symbol starts at 25 and the name at
  // 44.
  int x = chevron.right() + 1 + rowSpacing;
  const int middle = row.center().y();
  painter.drawPixmap(QRect(x, middle - rowSymbolPoints / 2, rowSymbolPoints, rowSymbolPoints), document_);
  x += rowSymbolPoints + rowSpacing;

  const QColor secondary = color(style_.secondaryText);
  const QString count = QString::number(entry.file.hits.size());
  const QFontMetrics countMetrics(countFont_);
  const int countWidth = countMetrics.horizontalAdvance(count);
  const int right = row.right() + 1 - marginRight - rowFileInsetRight;
  painter.setFont(countFont_);
  painter.setPen(secondary);
  painter.drawText(QRect(right - countWidth, row.top(), countWidth, row.height()), Qt::AlignVCenter | Qt::AlignLeft,
                   count);

  // The name whole where it fits; the folder gets what is left, cut at its
  // head.
  const int room = std::max(right - countWidth - rowSpacing - x, 0);
  const QFontMetrics labelMetrics(labelFont_);
  const QString fullName = entry.file.file.name();
  const QString name = labelMetrics.elidedText(fullName, Qt::ElideRight, room);
  const int nameWidth = labelMetrics.horizontalAdvance(name);
  painter.setFont(labelFont_);
  painter.setPen(color(style_.text));
  painter.drawText(QRect(x, row.top(), nameWidth, row.height()), Qt::AlignVCenter | Qt::AlignLeft, name);
  const QString folder = entry.file.file.folder();
  const int folderRoom = room - nameWidth - rowSpacing;
  if (!folder.isEmpty() && folderRoom > 0) {
    const QString shown = labelMetrics.elidedText(folder, Qt::ElideLeft, folderRoom);
    painter.setPen(secondary);
    painter.drawText(QRect(x + nameWidth + rowSpacing, row.top(), folderRoom, row.height()),
                     Qt::AlignVCenter | Qt::AlignLeft, shown);
  }
}

// `width` is not part of the key, so callers must pass hitTextWidth(), as both do. The reference
// points into the cache and must not be held across another call, which may empty it.
const FolderSearchRowDelegate::Snippet& FolderSearchRowDelegate::snippet(const QModelIndex& index, qreal width) const {
  const FolderSearchRows::Place place = rows_.placeAt(index.row());
  const quint64 key = rowKey(place);
  if (const auto kept = snippets_.constFind(key); kept != snippets_.constEnd()) return *kept.value();
  // The whole cache goes at once when it is full, and before the new entry is made, so the snippet
  // returned below is not among those dropped.
  if (snippets_.size() >= rowSnippetsKept) snippets_.clear();

  const platform::Appearance appearance = platform::EffectiveAppearance::instance().of(&view_);
  const platform::AttributedString text = hitSnippet(rows_.files()[place.file].file.hits[place.hit], style_);
  auto made = std::make_shared<Snippet>();
  // The match is known by its background colour; the first run that has one is taken and the
  // search ends there.
  text.enumerateAttribute(platform::AttrKey::backgroundColor, platform::Range(0, text.length()), {},
                          [&](const QVariant* value, platform::Range range, bool& stop) {
                            if (!value || !value->canConvert<platform::Color>()) return;
                            made->highlight = std::pair{range, value->value<platform::Color>().resolved(appearance)};
                            stop = true;
                          });
  const QString& string = text.string();
  // Takes the colour of the snippet's last character by asking for the formats from there on. An
  // empty snippet has no formats, and value(0) then gives a default one.
  made->ellipsisColor = rowSnippetFormats(text, std::max<qsizetype>(string.size() - 1, 0), appearance)
                            .value(0)
                            .format.foreground()
                            .color();
  const qreal ellipsisWidth = QFontMetricsF(hitFont_).horizontalAdvance(QStringLiteral("…"));
  const bool twoLines = lineCount(index) == hitMaxLines;
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  // Lays the lines out from `start` on; answers where the shown text ends.
  const auto layOut = [&](qsizetype start) {
    made->lines.clear();
    qsizetype offset = start;
    for (int lineIndex = 0; lineIndex < hitMaxLines && offset < string.size(); ++lineIndex) {
      // Each line is laid out from the rest of the text, so the second can have a width of its own
      // when it must leave room for an ellipsis.
      const QString rest = string.mid(offset);
      const bool leadingCut = lineIndex == 0 && start > 0;
      // A last line that cannot hold the rest makes room for the ellipsis.
      bool cut = false;
      qreal lineWidth = width - (leadingCut ? ellipsisWidth : 0);
      if (lineIndex == hitMaxLines - 1) {
        // With 202 of room and an ellipsis 10 wide, a rest of 300 is cut and laid out in 192,
        // while a rest of 200 keeps the full width.
        cut = QFontMetricsF(hitFont_).horizontalAdvance(rest) > lineWidth;
        if (cut) lineWidth = std::max<qreal>(lineWidth - ellipsisWidth, 1);
      }
      auto layout = std::make_unique<QTextLayout>(rest, hitFont_);
      layout->setTextOption(option);
      layout->setFormats(rowSnippetFormats(text, offset, appearance));
      layout->beginLayout();
      QTextLine line = layout->createLine();
      line.setLineWidth(std::max<qreal>(lineWidth, 1));
      line.setPosition(QPointF(0, 0));
      layout->endLayout();
      const qsizetype length = line.textLength();
      made->lines.push_back({std::move(layout), offset, cut, leadingCut});
      offset += std::max<qsizetype>(length, 1);
      // The row has height for one line, so nothing may follow even if the layout broke the text
      // early.
      if (!twoLines) break;
    }
    return std::min(offset, string.size());
  };
  const qsizetype shownEnd = layOut(0);
  // The whole match has to be visible: if the shown text ends at 60, a match from 55 to 65 also
  // moves the start.
  if (made->highlight && made->highlight->first.end() > shownEnd && twoLines) {
    // The match starts the text, after the word before it where one fits.
    const qsizetype match = made->highlight->first.location;
    qsizetype start = match;
    // For a match at 50 within a word that begins at 45, `start` walks back to 45. It goes no
    // further than 38, and if no word begins by then the text starts at the match.
    const qsizetype earliest = std::max<qsizetype>(match - rowMatchContext, 1);
    while (start > earliest && !string[start - 1].isSpace()) --start;
    if (!string[start - 1].isSpace()) start = match;
    while (start > 0 && start < string.size() && string[start].isLowSurrogate()) --start;
    // The second pass replaces the lines of the first, now with an ellipsis in front.
    if (start > 0) layOut(start);
  }
  return *snippets_.insert(key, std::move(made)).value();
}

// Reads the same kept layouts that paintHit draws, so the two agree on line breaks and cuts.
QString FolderSearchRowDelegate::shownSnippet(const QModelIndex& index) const {
  QStringList lines;
  for (const Snippet::Line& shown : snippet(index, hitTextWidth()).lines) {
    const QTextLine line = shown.layout->lineAt(0);
    lines.append((shown.leadingCut ? QStringLiteral("…") : QString()) +
                 shown.layout->text().mid(line.textStart(), line.textLength()) +
                 (shown.cut ? QStringLiteral("…") : QString()));
  }
  return lines.join(u'\n');
}

void FolderSearchRowDelegate::paintHit(QPainter& painter, const QRect& row, const QModelIndex& index) const {
  const qreal width = hitTextWidth();
  const Snippet& drawn = snippet(index, width);
  const qreal left = row.left() + marginLeft + hitIndent;
  qreal y = row.top() + rowHitPadding;
  const qreal ellipsisWidth = QFontMetricsF(hitFont_).horizontalAdvance(QStringLiteral("…"));
  for (const Snippet::Line& shown : drawn.lines) {
    const QTextLine line = shown.layout->lineAt(0);
    if (shown.leadingCut) {
      painter.setFont(hitFont_);
      painter.setPen(drawn.ellipsisColor);
      // drawText at a point takes the baseline, hence the ascent.
      painter.drawText(QPointF(left, y + line.ascent()), QStringLiteral("…"));
    }
    // Moves the text by the same ellipsis width that snippet took off the first line.
    const QPointF origin(left + (shown.leadingCut ? ellipsisWidth : 0), y);
    if (drawn.highlight) {
      // A match can run over two lines, and each fills its own part. A line over 40 to 70 with a
      // match from 65 to 75 fills 65 to 70, at cursor positions 25 and 30 of its layout; the next
      // line fills the rest.
      const platform::Range part(shown.offset + line.textStart(), line.textLength());
      const platform::Range match = drawn.highlight->first.intersection(part);
      if (!match.isEmpty()) {
        const qreal from = line.cursorToX(int(match.location - shown.offset));
        const qreal to = line.cursorToX(int(match.end() - shown.offset));
        // Must come before the text is drawn, or it would cover it.
        painter.fillRect(QRectF(origin.x() + from, y, to - from, line.height()), drawn.highlight->second);
      }
    }
    shown.layout->draw(&painter, origin);
    if (shown.cut) {
      // In the colour of the text it stands for.
      painter.setFont(hitFont_);
      painter.setPen(drawn.ellipsisColor);
      // The natural width is that of the text itself, so the ellipsis follows the last word and
      // not the line's right edge.
      painter.drawText(QPointF(origin.x() + line.naturalTextWidth(), y + line.ascent()), QStringLiteral("…"));
    }
    y += line.height();
  }
}

}  // namespace nv
