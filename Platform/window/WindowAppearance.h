// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Gives the frame a view stands in, and the whole application, one light or
// dark appearance, the accent (tint) and, when one is given, the frame's
// background colour. Owned by the view's themed-window layer, which hands it
// new values on every change of theme and applies it whenever the view is
// shown or moves into another frame.
//
// apply():
//  1. Outside a shown WindowFrame nothing happens.
//  2. The appearance is process-wide: EffectiveAppearance's setting, and the
//     application palette (tool tips too): the desktop's own palette,
//     captured before the first change, when its lightness matches the
//     scheme, else SchemePalette's; either way with the tint as Highlight and
//     Link. Set only when it differs from the application palette.
//  3. On X11, the frame's theme variant (X11ThemeVariant), so title bars
//     that follow it match.
//  4. A background that differs from the frame's window colour is set; none
//     leaves the frame as it is.
// Nothing is undone when it goes away. Main thread only.
#include <QColor>
#include <QPointer>
#include <optional>

#include "Platform/graphics/Color.h"

class QPalette;
class QWidget;

namespace nv::platform {

class WindowAppearance {
 public:
  // How often each of the three was set, process-wide; for tests.
  struct Counts {
    int palette = 0;
    int themeVariant = 0;
    int background = 0;
    friend bool operator==(const Counts&, const Counts&) = default;
  };

  // Light, no tint and no background until update() says otherwise.
  explicit WindowAppearance(QWidget& view);

  // Takes the values, then applies them.
  void update(Appearance scheme, std::optional<QColor> background, std::optional<QColor> tint);
  void apply();

  Appearance scheme() const { return scheme_; }
  const std::optional<QColor>& background() const { return background_; }

  static const Counts& counts();
  // The application palette as it stands now is taken as the desktop's own
  // (before the first change that happens by itself).
  static void captureDesktopPalette();

 private:
  static QPalette applicationPalette(Appearance scheme, const std::optional<QColor>& tint);

  QPointer<QWidget> view_;
  Appearance scheme_ = Appearance::light;
  std::optional<QColor> background_;
  std::optional<QColor> tint_;
};

}  // namespace nv::platform
