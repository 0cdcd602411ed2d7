// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A whole-row switch of the settings pages: the label, a stretch and a
// 34 × 20 capsule whose knob sits at the trailing end when on. The whole row
// is one button; a press flips the binding and the knob follows by a damped
// spring (at once when motion is reduced). Screen readers get a check box
// named by the label. The binding is read when drawn and on refresh().
// Main thread only.
#include <QCheckBox>

#include "App/appearance/WindowStyle.h"
#include "Platform/runtime/Binding.h"

namespace nv {

class CurrentTheme;
class KnobSpring;

class SettingsToggle : public QCheckBox {
  Q_OBJECT

 public:
  static constexpr QSizeF switchSize{34, 20};
  static constexpr double knobInset = 2.5;

  SettingsToggle(const QString& label, Binding<bool> isOn, QWidget* parent = nullptr);

  bool isOn() const { return isOn_(); }
  // Where the knob is drawn now: 0 at the leading end, 1 at the trailing one.
  double knobPosition() const;
  // The capsule's rectangle in the row.
  QRectF switchRect() const;
  // Reads the binding again; a change moves the knob.
  void refresh();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void nextCheckState() override;
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool hitButton(const QPoint& position) const override;

 private:
  void follow(bool animated);

  Binding<bool> isOn_;
  CurrentTheme* theme_;
  WindowStyle style_;
  KnobSpring* spring_;
};

}  // namespace nv
