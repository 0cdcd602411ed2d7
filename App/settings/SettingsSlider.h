// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A slider of the settings pages over a value between two bounds: a 4 pt
// track in the theme's control colour, filled in its text colour up to the
// knob, 20 high and as wide as it is laid out. A press or drag sets the
// whole value nearest the pointer (halves away from zero), written only
// when it differs; Left and Right step it by one. A value outside the
// bounds is drawn at the nearest end and stays stored until changed.
// Screen readers get a slider with step 1. The binding is read when drawn
// and on refresh(). Main thread only.
#include <QSlider>

#include "App/appearance/WindowStyle.h"
#include "Platform/runtime/Binding.h"

namespace nv {

class CurrentTheme;

class SettingsSlider : public QSlider {
  Q_OBJECT

 public:
  static constexpr int sliderHeight = 20;
  static constexpr double trackHeight = 4;

  // `lower` < `upper`; `knob` is the knob's diameter.
  SettingsSlider(Binding<double> value, double lower, double upper, double knob, QWidget* parent = nullptr);

  // max(1, width − knob).
  static double travel(double width, double knob);
  // Where `value` lies between the bounds (0 to 1); a value that is not a
  // number counts as the lower bound.
  static double fraction(double value, double lower, double upper);
  // The value a pointer at `x` sets.
  static double valueAt(double x, double width, double knob, double lower, double upper);

  double knob() const { return knob_; }
  // The knob's leading edge as drawn now.
  double knobOffset() const;
  // Reads the binding again.
  void refresh();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void write(double value);
  void pointerAt(double x);

  Binding<double> value_;
  double lower_;
  double upper_;
  double knob_;
  CurrentTheme* theme_;
  WindowStyle style_;
  bool syncing_ = false;
};

}  // namespace nv
