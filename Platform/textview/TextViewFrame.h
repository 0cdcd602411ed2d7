// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text view's frame as a logical view of a scroll view's document. The
// text view is the scroll view's viewport widget; this view places it in the
// document and draws it among its siblings. The text view is its parent
// until a tree takes it.
#include <QPointer>

#include "Platform/view/LogicalView.h"

namespace nv::platform {

class TextView;

class TextViewFrame : public LogicalView {
  Q_OBJECT

 public:
  explicit TextViewFrame(TextView* view);
  TextView* textView() const;

  // Goes through the text view's setFrameSize, which a subclass may override.
  void setFrameSize(const QSizeF& size) override;
  // Sets the size and lets the text container and the height follow it.
  void applyFrameSize(const QSizeF& size);
  void draw(QPainter& painter, const QRectF& dirtyRect) override;
  void viewDidChangeEffectiveAppearance() override;

 private:
  QPointer<TextView> view_;
};

}  // namespace nv::platform
