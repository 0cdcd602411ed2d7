// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A push button of the settings pages, drawn as a SettingsChip: its label at
// 12 in the theme's text colour, 10 of padding, 24 high. Hover changes ease
// out over 0.12 s. Tab reaches it; Space and Return press it. Follows the
// current theme. Main thread only.
#include <QAbstractButton>
#include <QVariantAnimation>

#include "App/appearance/WindowStyle.h"

namespace nv {

class CurrentTheme;

class SettingsButton : public QAbstractButton {
  Q_OBJECT

 public:
  explicit SettingsButton(const QString& label = {}, QWidget* parent = nullptr);

  // The tint's opacity drawn now (between two values while a hover change runs).
  double shownOverlay() const;
  bool isHovered() const { return hovered_; }
  const WindowStyle& style() const { return style_; }
  // Draws again, reading what the label shows anew.
  virtual void refresh();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  // The label's size and its drawing in `rect` (the chip less its padding).
  virtual QSizeF labelSize() const;
  virtual void paintLabel(QPainter& painter, const QRectF& rect);

  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;
  bool hitButton(const QPoint& position) const override;

  CurrentTheme* theme_;
  WindowStyle style_;

 private:
  void setHovered(bool hovered);

  bool hovered_ = false;
  double hoverProgress_ = 0;
  QVariantAnimation hoverFade_;
};

}  // namespace nv
