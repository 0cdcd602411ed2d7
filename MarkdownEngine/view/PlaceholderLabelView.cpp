// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/view/PlaceholderLabelView.h"

#include <QPainter>

#include "Platform/layout/TextMeasure.h"
#include "Platform/view/HostedView.h"

namespace nv {

// Paints an optional attributed string across the widget's whole rectangle, in the hosting view's
// effective appearance, while mouse events and focus pass it by.
PlaceholderLabelView::PlaceholderLabelView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
}

void PlaceholderLabelView::paintEvent(QPaintEvent* /*event*/) {
  if (!attributedText) return;
  QPainter painter(this);
  // Light is the fallback until a hosting view is set.
  const platform::Appearance appearance = hostedView ? hostedView->effectiveAppearance() : platform::Appearance::light;
  platform::textmeasure::draw(painter, *attributedText, QRectF(rect()), appearance);
}

}  // namespace nv
