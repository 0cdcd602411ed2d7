// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/notes/BacklinksRowDelegate.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <QWidget>
#include <algorithm>

#include "App/chrome/SelectedRowBackground.h"
#include "App/chrome/SymbolPixmap.h"
#include "App/notes/BacklinksRows.h"
#include "Platform/runtime/EffectiveAppearance.h"

namespace nv {

namespace {

// Measures and paints the two kinds of row, documents and hits, from the places and preview widths
// the row model holds. rowHeight decides each row's spacing and line count by arithmetic, and
// paint takes the same spacings off again, so the two must change together. Wrapped text is made
// in previewLines when a hit is painted and is kept by row number until the width or the rows
// change. setWidth has to come before heights mean anything, since the width starts at 0.
constexpr qreal backlinkNamePoints = 12;
constexpr qreal backlinkHitPoints = 11;
constexpr int backlinkSymbolPoints = 13;
constexpr int backlinkSymbolSpacing = 5;
constexpr int backlinkPreviewsKept = 256;

}  // namespace

// Static so that the preview widths can be measured in this font outside the delegate. If the two
// fonts differed, lineCount would choose the wrong number of lines.
QFont BacklinksRowDelegate::hitFont(const QWidget& view) {
  QFont font = view.font();
  font.setPointSizeF(backlinkHitPoints);
  return font;
}

BacklinksRowDelegate::BacklinksRowDelegate(const BacklinksRows& rows, const WindowStyle& style, QWidget& view)
    : QAbstractItemDelegate(&view), rows_(rows), view_(view), style_(style), hitFont_(hitFont(view)) {
  nameFont_ = view.font();
  nameFont_.setPointSizeF(backlinkNamePoints);
  nameFont_.setWeight(QFont::Medium);
  // At least the symbol's size, so a small name font can't cut the symbol off.
  nameHeight_ = std::max(QFontMetrics(nameFont_).height(), backlinkSymbolPoints);
  hitLineSpacing_ = QFontMetrics(hitFont_).lineSpacing();
  // Rows that come or go move the others: their kept previews are dropped.
  const auto forget = [this] { wrapped_.clear(); };
  connect(&rows, &QAbstractItemModel::modelReset, this, forget);
  connect(&rows, &QAbstractItemModel::rowsInserted, this, forget);
  connect(&rows, &QAbstractItemModel::rowsRemoved, this, forget);
  setStyle(style);
}

// The symbol's pixmap has the colour and pixel ratio of this moment baked in, so this must be
// called again when the appearance changes, even with an equal style. Wrapped previews stay valid,
// as the fonts come from the view and not from the style.
void BacklinksRowDelegate::setStyle(const WindowStyle& style) {
  style_ = style;
  symbol_ = symbolPixmap(u"doc.text", color(style_.text), backlinkSymbolPoints, view_.devicePixelRatioF());
}

void BacklinksRowDelegate::setWidth(int width) {
  if (width == width_) return;
  width_ = width;
  wrapped_.clear();
}

QColor BacklinksRowDelegate::color(const platform::Color& color) const {
  return color.resolved(platform::EffectiveAppearance::instance().of(&view_));
}

// A list 300 wide leaves 300 - 24 - 20 = 256 for the text. The floor of 1 covers a width not yet
// set or narrower than the insets.
qreal BacklinksRowDelegate::hitTextWidth() const { return std::max(width_ - 2 * inset - hitIndent, 1); }

int BacklinksRowDelegate::lineCount(int row) const {
  const BacklinksRows::Place place = rows_.placeAt(row);
  if (place.file < 0 || place.isFile()) return 0;
  // Wrapped at words or anywhere, a text needs a second line exactly when
  // it is wider than the first.
  return rows_.previewWidth(place) > hitTextWidth() ? hitMaxLines : 1;
}

// The last row also carries the list's bottom margin, and the first document has no spacing above
// it. A last hit on two lines with a line spacing of 14 is 3 + 28 + 10 = 41 high.
int BacklinksRowDelegate::rowHeight(int row) const {
  const BacklinksRows::Place place = rows_.placeAt(row);
  if (place.file < 0) return 0;
  const int last = row == rows_.rowCount() - 1 ? bottom : 0;
  if (place.isFile()) return (place.file > 0 ? documentSpacing : 0) + nameHeight_ + last;
  return hitSpacing + lineCount(row) * hitLineSpacing_ + last;
}

QSize BacklinksRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
  return {width_, rowHeight(index.row())};
}

QStringList BacklinksRowDelegate::previewLines(int row) const {
  if (const auto kept = wrapped_.constFind(row); kept != wrapped_.constEnd()) return kept.value();
  // Emptied as a whole, not row by row, when it is full; the rows on screen are wrapped again as
  // they are painted.
  if (wrapped_.size() >= backlinkPreviewsKept) wrapped_.clear();
  const QString& text = rows_.hitAt(rows_.placeAt(row)).preview;
  const int width = int(hitTextWidth());
  QStringList made;
  if (lineCount(row) < hitMaxLines) {
    made.append(text);
  } else {
    QTextLayout layout(text, hitFont_);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(width);
    // Just the first line is laid out; the rest of the text goes to the second line and is elided
    // there. At least one character is taken, so the second line never repeats the whole text.
    const qsizetype firstLength = std::max(line.textLength(), 1);
    layout.endLayout();
    made.append(text.left(firstLength));
    made.append(QFontMetrics(hitFont_).elidedText(text.mid(firstLength), Qt::ElideRight, width));
  }
  return wrapped_.insert(row, made).value();
}

void BacklinksRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  const BacklinksRows::Place place = rows_.placeAt(index.row());
  if (place.file < 0) return;
  painter->save();
  QRect row = option.rect.adjusted(inset, 0, -inset, 0);
  // Takes off the margin rowHeight added, so the last row's content isn't centred or highlighted
  // across it.
  if (index.row() == rows_.rowCount() - 1) row.setBottom(row.bottom() - bottom);
  if (place.isFile()) {
    if (place.file > 0) row.setTop(row.top() + documentSpacing);
    const int middle = row.center().y();
    // With a size of 13 the top is 6 above the middle, leaving 6 below it, so the symbol is
    // centred on the name's line.
    painter->drawPixmap(
        QRect(row.left(), middle - backlinkSymbolPoints / 2, backlinkSymbolPoints, backlinkSymbolPoints), symbol_);
    const QRect name = row.adjusted(backlinkSymbolPoints + backlinkSymbolSpacing, 0, 0, 0);
    painter->setFont(nameFont_);
    painter->setPen(color(style_.text));
    painter->drawText(name, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(nameFont_).elidedText(rows_.files()[place.file].file.name(), Qt::ElideRight,
                                                         std::max(name.width(), 0)));
  } else {
    row.setTop(row.top() + hitSpacing);
    row.setLeft(row.left() + hitIndent);
    // Painted before the text so that it lies behind it, and 4 wider on each side so that the text
    // doesn't touch its edge.
    if (option.state & QStyle::State_HasFocus)
      SelectedRowBackground::paint(*painter, QRectF(row).adjusted(-4, 0, 4, 0), true, style_, view_);
    painter->setFont(hitFont_);
    painter->setPen(color(style_.secondaryText));
    int y = row.top();
    for (const QString& line : previewLines(index.row())) {
      painter->drawText(QRect(row.left(), y, row.width(), hitLineSpacing_), Qt::AlignLeft | Qt::AlignVCenter, line);
      y += hitLineSpacing_;
    }
  }
  painter->restore();
}

}  // namespace nv
