// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Table Options" button: three vertical dots on the right border of the
// table cell under the pointer. A press opens the table menu for that cell.
// It is a widget hosted in the text view's frame, or over a wide table's
// overlay; the text view makes it on first need and then only moves, shows
// and hides it. Over its active area (its bounds inset by 2 pt) it shows the
// pointing hand and a hovered look: the dots fully opaque and 1.25 times
// larger, the scale animated unless the desktop asks for less motion.
#include <QPointer>
#include <QWidget>
#include <optional>

#include "MarkdownEngine/tables/TableMenuAction.h"

class QMenu;
class QVariantAnimation;

namespace nv {

namespace platform {
class HostedView;
}

class NativeTextView;

class TableMenuButton : public QWidget {
  Q_OBJECT

 public:
  static constexpr qreal buttonWidth = 10;
  static constexpr qreal maximumButtonHeight = 22;
  static constexpr qreal normalOpacity = 0.6;
  static constexpr qreal hoveredOpacity = 1.0;
  static constexpr qreal hoveredScale = 1.25;
  // Milliseconds of the scale animation into and out of the hovered look.
  static constexpr int hoverInDuration = 120;
  static constexpr int hoverOutDuration = 140;

  explicit TableMenuButton(NativeTextView* textView);
  ~TableMenuButton() override;

  QPointer<NativeTextView> textView;
  // The cell the button was last placed on; none before the first placement.
  std::optional<TableMenuCell> cell;
  // Its place in a logical view; set when it is hosted.
  QPointer<platform::HostedView> hostedView;

  bool isHovered() const { return isHovered_; }
  // The dots' current scale and opacity (the scale moves while animating).
  qreal dotScale() const { return scale_; }
  qreal dotOpacity() const { return opacity_; }
  bool isAnimating() const;

  // Hidden when not hosted or when its hosted view is hidden.
  bool isButtonHidden() const;
  // Hiding a shown button drops its hovered look without animation.
  void setButtonHidden(bool hidden);
  // The bounds inset by 2 pt on every side.
  QRectF activeArea() const;
  // Sets the hovered look; an animated change to the state in force does nothing.
  void setHovered(bool hovered, bool animated);
  // Pops up the table menu for `cell` 4 pt right of the button, level with
  // its top; false when hidden, unplaced, without its text view or when the
  // coordinator gives no menu. On closing the hovered look follows the pointer.
  bool showMenu();
  // The menu while it is open.
  QPointer<QMenu> openMenu;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  // The pointer's hover over the active area, reported only in the active window.
  void trackPointer(QPointF local);
  bool isPointerOnButton() const;

  bool isHovered_ = false;
  qreal scale_ = 1.0;
  qreal opacity_ = normalOpacity;
  QVariantAnimation* animation_ = nullptr;
};

}  // namespace nv
