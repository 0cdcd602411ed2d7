// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A subtle scroll bar for overlays: no slot, and a knob drawn as a 5-point
// rounded bar in the secondary label colour at 30 % opacity, 2 points short
// of the knob area at each end. Behaves like any QScrollBar otherwise.
#include <QScrollBar>
#include <optional>

namespace nv::platform {

class ThinScrollBar : public QScrollBar {
  Q_OBJECT

 public:
  static constexpr qreal KnobThickness = 5;
  static constexpr qreal KnobEndInset = 2;
  static constexpr qreal KnobAlpha = 0.3;
  static constexpr int Extent = 11;

  explicit ThinScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

  // The bar drawn for a knob area; none when the area is 1 point or less either way.
  static std::optional<QRectF> knobBar(const QRectF& knobArea, Qt::Orientation orientation);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace nv::platform
