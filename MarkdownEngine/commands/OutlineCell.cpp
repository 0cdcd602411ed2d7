// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/commands/OutlineCell.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "MarkdownEngine/commands/OutlineDisclosureButton.h"
#include "Platform/runtime/EffectiveAppearance.h"

namespace nv {

// Draws an outline row's title and places it beside its chevron. Geometry is computed in
// layoutContents() alone, which runs on a resize, on a new indent and when the chevron is made. A
// new label font does not trigger it, so the font has to be set before the indent. The label lets
// mouse events through to the widgets beneath it.
OutlineCellLabel::OutlineCellLabel(QWidget* parent)
    : QWidget(parent), color_(platform::Color::system(platform::SystemColor::labelColor)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void OutlineCellLabel::setText(const QString& text) {
  if (text_ == text) return;
  text_ = text;
  update();
}

void OutlineCellLabel::setColor(const platform::Color& color) {
  if (color_ == color) return;
  color_ = color;
  update();
}

QString OutlineCellLabel::shownText() const { return QFontMetricsF(font()).elidedText(text_, Qt::ElideRight, width()); }

void OutlineCellLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Resolved at each paint, so that a system colour follows the widget's present appearance.
  painter.setPen(color_.resolved(platform::EffectiveAppearance::instance().of(this)));
  painter.setFont(font());
  painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
}

// Tracked so that moves over the cell pass up to the list (an untracked
// widget swallows them).
OutlineCell::OutlineCell(QWidget* parent) : QWidget(parent), label_(new OutlineCellLabel(this)) {
  setMouseTracking(true);
}

void OutlineCell::setIndent(int indent) {
  indent_ = std::max(0, indent);
  layoutContents();
}

OutlineDisclosureButton& OutlineCell::ensureDisclosureButton() {
  // Made once and then kept for later rows. Qt leaves a child added to a visible parent hidden, so
  // the caller has to show it.
  if (!disclosureButton_) {
    disclosureButton_ = new OutlineDisclosureButton(this);
    layoutContents();
  }
  return *disclosureButton_;
}

void OutlineCell::layoutContents() {
  // At indent 2, x0 is 42: the chevron spans 36 to 60 and the title starts at 60, right behind it.
  const qreal x0 = 14.0 * indent_ + 14;
  if (disclosureButton_) disclosureButton_->setGeometry(QRectF(x0 - 6, 0, 24, height()).toRect());
  const qreal labelHeight = std::ceil(QFontMetricsF(label_->font()).height());
  const qreal labelX = x0 + 18;
  // In a very narrow list the width stops at 0 instead of turning negative.
  label_->setGeometry(
      QRectF(labelX, (height() - labelHeight) / 2, std::max<qreal>(0, width() - labelX - 12), labelHeight).toRect());
}

void OutlineCell::resizeEvent(QResizeEvent*) { layoutContents(); }

}  // namespace nv
