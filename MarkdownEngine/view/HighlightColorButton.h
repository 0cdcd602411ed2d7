// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The small pen the text view shows at the end of the closing marker of the
// highlight holding the selection. A click opens a palette of the plain
// highlight and the seven highlight colours; choosing one recolours the
// highlight through the view's coordinator. The pen never takes the focus,
// so the text view keeps it while the palette is used.
#include <QPointer>
#include <QToolButton>
#include <optional>

#include "Platform/graphics/Color.h"

class QAction;
class QMenu;

namespace nv {

namespace platform {
class HostedView;
}

class NativeTextView;

class HighlightColorButton : public QToolButton {
  Q_OBJECT

 public:
  explicit HighlightColorButton(NativeTextView* editor);

  QPointer<NativeTextView> editor;
  // Its place in the text view's frame; set when it is hosted.
  QPointer<platform::HostedView> hostedView;
  // The palette while it is open.
  QPointer<QMenu> paletteMenu;

  void setTint(const platform::Color& tint);
  const std::optional<platform::Color>& tint() const { return tint_; }
  // Pops up the palette below the pen, its current colour checked; nothing
  // without the editor, its coordinator or a highlight at the selection.
  void openPalette();
  // Applies the item's colour ("default" or a colour's name) to the highlight at the selection.
  void chooseColor(const QAction* item);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<platform::Color> tint_;
};

}  // namespace nv
