// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One row of the outline list: the hover background, the click flash and
// the row's cell. Only a hovered row draws a background (the selection is
// never drawn): its bounds inset by 8 × 1, rounded as the style says.
#include <QPointer>
#include <QWidget>
#include <optional>

#include "MarkdownEngine/commands/MarkdownOutlineStyle.h"

namespace nv {

class OutlineCell;
class OutlineClickFeedback;

class OutlineRowView : public QWidget {
 public:
  explicit OutlineRowView(QWidget* parent = nullptr);

  static constexpr qreal backgroundInsetX = 8;
  static constexpr qreal backgroundInsetY = 1;

  bool isHovered() const { return isHovered_; }
  // Redraws only when the flag changes.
  void setHovered(bool hovered);
  const std::optional<MarkdownOutlineStyle>& style() const { return style_; }
  void setStyle(const std::optional<MarkdownOutlineStyle>& style);
  // The hover fill: the style's selection at half opacity, else the label colour at 0.05.
  platform::Color hoverColor() const;
  // None until the list puts one in.
  OutlineCell* cell() const { return cell_; }
  void setCell(OutlineCell* cell);

  // Replaces the flash shown, if any, with a new one that goes by itself.
  void showClickFeedback();
  void removeClickFeedback();
  OutlineClickFeedback* clickFeedback() const;
  // The scheduler key, on the flash, of the wait before it fades or goes.
  static QString flashHoldKey() { return QStringLiteral("outlineFlashHold"); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QRectF backgroundRect() const;
  bool isHovered_ = false;
  std::optional<MarkdownOutlineStyle> style_;
  OutlineCell* cell_ = nullptr;
  QPointer<OutlineClickFeedback> clickFeedback_;
};

}  // namespace nv
