// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/view/CodeBlockButton.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "MarkdownEngine/styling/MarkdownASTStyler.h"

namespace nv {

namespace {

// Draws a rounded chip holding an optional language label and a copy symbol, and reports clicks
// through a callback. The size is computed from the same fonts, symbol and spacing that painting
// uses, so a change to one must be made in the other. The constructor sets only the size; place()
// gives the button its position from the block's rectangle, in the parent's coordinates.
constexpr qreal spacing = 6;
constexpr qreal horizontalPadding = 8;
constexpr qreal verticalPadding = 4;
constexpr qreal cornerRadius = 6;

QFont chipFont(QFont::Weight weight) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setPointSizeF(10);
  font.setWeight(weight);
  return font;
}

// Shared by the label and the symbol, so both have the same strength on the chip.
const QColor& foreground() {
  static const QColor color = [] {
    QColor white(Qt::white);
    white.setAlphaF(0.8f);
    return white;
  }();
  return color;
}

platform::PictureRef copySymbol() {
  return MarkdownASTStyler::symbolImage(u"doc.on.doc", platform::Color::fromQColor(foreground()),
                                        chipFont(QFont::Normal));
}

}  // namespace

CodeBlockButton::CodeBlockButton(CodeBlockSelection selection, qreal topInset, qreal trailingInset,
                                 std::function<void()> onCopy, QWidget* parent)
    : QAbstractButton(parent),
      selection_(std::move(selection)),
      topInset_(topInset),
      trailingInset_(trailingInset),
      onCopy_(std::move(onCopy)) {
  // Without focus on click, pressing the chip leaves the keyboard focus where it was.
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_TranslucentBackground);
  connect(this, &QAbstractButton::clicked, this, [this] {
    // An empty std::function would throw when called, hence the test.
    if (onCopy_) onCopy_();
  });
  resize(sizeHint());
}

QString CodeBlockButton::label() const {
  return selection_.language && !selection_.language->isEmpty() ? selection_.language->toUpper() : QString();
}

// Adds up symbol, label and gap, then the padding on both sides. A 10 × 10 symbol alone gives 26 ×
// 18; a label 30 wide and 14 high makes it 62 × 22. If there is no symbol picture, its 10 × 10
// space is still reserved. Rounding up keeps the content from being cut, and lets sizeHint()
// convert to whole numbers without loss.
QSizeF CodeBlockButton::chipSize() const {
  const platform::PictureRef symbol = copySymbol();
  const QSizeF symbolSize = symbol ? symbol->size() : QSizeF(10, 10);
  qreal width = symbolSize.width(), height = symbolSize.height();
  if (const QString text = label(); !text.isEmpty()) {
    const QFontMetricsF metrics(chipFont(QFont::Medium));
    width += metrics.horizontalAdvance(text) + spacing;
    height = std::max(height, metrics.height());
  }
  return QSizeF(std::ceil(width + 2 * horizontalPadding), std::ceil(height + 2 * verticalPadding));
}

QSize CodeBlockButton::sizeHint() const { return chipSize().toSize(); }

QRectF CodeBlockButton::chipFrame() const {
  const QSizeF size = chipSize();
  const QRectF& block = selection_.rect;
  // The trailing edge is the left one in right-to-left layout. Left to right, a block ending at
  // 600 with inset 8 and a chip 62 wide gives x = 530.
  const qreal x = layoutDirection() == Qt::RightToLeft ? block.left() + trailingInset_
                                                       : block.right() - trailingInset_ - size.width();
  return QRectF(QPointF(x, block.top() + topInset_), size);
}

void CodeBlockButton::place() { setGeometry(chipFrame().toRect()); }

void CodeBlockButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF chip(QPointF(0, 0), chipSize());
  QPainterPath path;
  path.addRoundedRect(chip, cornerRadius, cornerRadius);
  painter.fillPath(path, QColor(0, 0, 0, 77));  // black at 0.3

  qreal x = horizontalPadding;
  const qreal middle = chip.center().y();
  if (const QString text = label(); !text.isEmpty()) {
    const QFont font = chipFont(QFont::Medium);
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(foreground());
    // drawText takes the baseline, so the ascent is added to the top of the centred line: with
    // middle 11, height 14 and ascent 11 the baseline is at 15.
    painter.drawText(QPointF(x, middle - metrics.height() / 2 + metrics.ascent()), text);
    x += metrics.horizontalAdvance(text) + spacing;
  }
  if (const platform::PictureRef symbol = copySymbol()) {
    const QSizeF size = symbol->size();
    symbol->draw(painter, QRectF(QPointF(x, middle - size.height() / 2), size));
  }
}

}  // namespace nv
