// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/view/ThinScrollBar.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionSlider>
#include <algorithm>

#include "Platform/graphics/Color.h"
#include "Platform/runtime/EffectiveAppearance.h"

namespace nv::platform {

// Draws the scroll bar as a bare rounded knob with nothing behind it. The style still decides
// where the knob area lies, so dragging and paging stay those of QScrollBar; knobBar narrows that
// area to the bar that paintEvent fills. The opaque attribute is off because a paint covers the
// knob alone, and Qt has to restore what lies around it first.
ThinScrollBar::ThinScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

std::optional<QRectF> ThinScrollBar::knobBar(const QRectF& knobArea, Qt::Orientation orientation) {
  if (knobArea.width() <= 1 || knobArea.height() <= 1) return std::nullopt;
  if (orientation == Qt::Horizontal) {
    // An area 100 wide and 11 high gives across = 3 and a bar of 96 by 5. An area thinner than
    // KnobThickness gives 0, so the bar takes its full thickness.
    const qreal across = std::max<qreal>(0, (knobArea.height() - KnobThickness) / 2);
    return knobArea.adjusted(KnobEndInset, across, -KnobEndInset, -across);
  }
  const qreal across = std::max<qreal>(0, (knobArea.width() - KnobThickness) / 2);
  return knobArea.adjusted(across, KnobEndInset, -across, -KnobEndInset);
}

QSize ThinScrollBar::sizeHint() const {
  const QSize base = QScrollBar::sizeHint();
  return orientation() == Qt::Horizontal ? QSize(base.width(), Extent) : QSize(Extent, base.height());
}

void ThinScrollBar::paintEvent(QPaintEvent*) {
  QStyleOptionSlider option;
  initStyleOption(&option);
  const QRect area = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
  const std::optional<QRectF> bar = knobBar(QRectF(area), orientation());
  // An area between 1 and 4 points long passes knobBar but loses 4 points to the end insets, which
  // leaves an empty or negative length.
  if (!bar || bar->isEmpty()) return;
  const qreal radius = std::min(bar->width(), bar->height()) / 2;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Color::system(SystemColor::secondaryLabelColor)
                       .withAlphaComponent(KnobAlpha)
                       .resolved(EffectiveAppearance::instance().of(this)));
  painter.drawRoundedRect(*bar, radius, radius);
}

}  // namespace nv::platform
