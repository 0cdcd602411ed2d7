// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The look of a flat bar button (or of a row of them, given their container):
// a rounded background in the theme's control colour, full while the item is
// on and lighter while the pointer is over it, the foreground in the
// selection-marker colour while on, the pointing-hand cursor and the
// accessible "selected" state while on. It paints behind the target's own
// drawing and has no disabled look of its own. Attach one per target; it
// lives as the target's child. Main thread only.
#include <QObject>
#include <QPointer>
#include <QVariantAnimation>

#include "App/appearance/WindowStyle.h"

class QWidget;

namespace nv {

class CurrentTheme;

class BarItem : public QObject {
  Q_OBJECT

 public:
  BarItem(QWidget* target, bool isOn, CurrentTheme* theme = nullptr);

  // The background's corner radius in `style`.
  static double backgroundRadius(const WindowStyle& style);
  // The background's opacity: on wins over hover.
  static double backgroundOpacity(bool isOn, bool isHovered);
  // The foreground colour, before the appearance resolves it.
  static platform::Color foreground(const WindowStyle& style, bool isOn);

  // The item attached to `target`, if any.
  static BarItem* of(const QWidget* target);

  bool isOn() const { return isOn_; }
  void setOn(bool isOn);
  bool isHovered() const { return isHovered_; }
  // The opacity painted now (between two values while a hover change runs).
  double shownOpacity() const { return shownOpacity_; }
  QColor foregroundColor() const;
  const WindowStyle& style() const { return style_; }

 signals:
  // The foreground colour changed: tinted symbols draw again in it.
  void foregroundChanged(const QColor& color);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setHovered(bool hovered);
  void applyForeground();
  void paintBackground();

  QPointer<QWidget> target_;
  CurrentTheme* theme_;
  WindowStyle style_;
  bool isOn_;
  bool isHovered_ = false;
  double shownOpacity_;
  QVariantAnimation hoverFade_;
};

}  // namespace nv
