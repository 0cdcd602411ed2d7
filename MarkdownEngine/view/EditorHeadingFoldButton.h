// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The chevron in the margin left of a heading line: it points down while the
// heading's section is expanded and right while it is folded, shows only
// while the pointer is over the heading line (hoverRect), and a click folds
// or unfolds the section through the text view's coordinator. It is a
// widget hosted in the text view's container; while the chevron is hidden
// clicks pass through it to the text.
#include <QAbstractButton>
#include <QPointer>
#include <QRectF>
#include <optional>

#include "Platform/graphics/Color.h"

namespace nv {

namespace platform {
class HostedView;
}

class NativeTextView;

class EditorHeadingFoldButton : public QAbstractButton {
  Q_OBJECT

 public:
  // 18 × 18 points.
  static constexpr qreal side = 18;

  explicit EditorHeadingFoldButton(NativeTextView* editor);

  QPointer<NativeTextView> editor;
  // Offset of the heading line the button stands for.
  qsizetype heading = 0;
  // The state the chevron shows; unset until the first update.
  std::optional<bool> isCollapsed;
  // Where the pointer reveals the chevron, in the container's coordinates.
  QRectF hoverRect;
  // Its place in the container; set when it is hosted.
  QPointer<platform::HostedView> hostedView;

  // Sets image and accessible name for `collapsed` (the tool tip too while shown).
  void setCollapsed(bool collapsed);
  void setTint(const platform::Color& tint);
  const std::optional<platform::Color>& tint() const { return tint_; }
  // The chevron's symbol name: "chevron.right" when folded, else "chevron.down".
  QString symbolName() const;
  bool isChevronVisible() const { return isChevronVisible_; }
  // Shows or hides the chevron; a hidden chevron lets clicks through.
  void setChevronVisible(bool visible);
  // The hosted view is shown (its chevron may still be hidden).
  bool isButtonHidden() const;
  // Toggles the fold through the editor's coordinator; true when it did.
  bool performPress();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<platform::Color> tint_;
  bool isChevronVisible_ = false;
};

}  // namespace nv
