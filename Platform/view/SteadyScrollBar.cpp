// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/view/SteadyScrollBar.h"

#include <QStyle>
#include <QStyleOptionSlider>

namespace nv::platform {

// Skips repaints by comparing what a paint would show now with what the last one showed.
SteadyScrollBar::SteadyScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {}

SteadyScrollBar::Look SteadyScrollBar::look() const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  return {style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
          value() == minimum(), value() == maximum()};
}

void SteadyScrollBar::sliderChange(SliderChange change) {
  const bool rangeOrSteps = change == SliderRangeChange || change == SliderStepsChange;
  // Only range and step changes may be dropped; a value change always goes through. Before the
  // first paint painted_ is empty, so nothing is dropped then either.
  if (rangeOrSteps && painted_ && look() == *painted_) return;
  QScrollBar::sliderChange(change);
}

void SteadyScrollBar::paintEvent(QPaintEvent* event) {
  painted_ = look();
  QScrollBar::paintEvent(event);
}

}  // namespace nv::platform
