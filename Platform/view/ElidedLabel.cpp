// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/view/ElidedLabel.h"

namespace nv::platform {

// Keeps the whole text in fullText_ and gives QLabel a copy cut to the current width, made again
// on each resize and text change.
ElidedLabel::ElidedLabel(QString fullText, Qt::TextElideMode mode, QWidget* parent)
    : QLabel(parent), fullText_(std::move(fullText)), mode_(mode) {
  setTextFormat(Qt::PlainText);
  setMinimumWidth(1);
  // Ignored lets a layout shrink the label below its hint.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  setToolTip(fullText_);
  setAccessibleName(fullText_);
  setText(fullText_);
}

void ElidedLabel::setFullText(const QString& fullText) {
  if (fullText == fullText_) return;
  fullText_ = fullText;
  setToolTip(fullText_);
  setAccessibleName(fullText_);
  setText(fontMetrics().elidedText(fullText_, mode_, width()));
  updateGeometry();
}

QSize ElidedLabel::sizeHint() const {
  // Measures the whole text, so the hint does not shrink with each cut.
  return {fontMetrics().horizontalAdvance(fullText_), QLabel::sizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  setText(fontMetrics().elidedText(fullText_, mode_, width()));
}

}  // namespace nv::platform
