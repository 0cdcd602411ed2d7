// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/window/WindowAppearance.h"

#include <QApplication>
#include <QPalette>
#include <QToolTip>

#include "Platform/runtime/EffectiveAppearance.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/window/SchemePalette.h"
#include "Platform/window/TabbedWindow.h"
#include "Platform/window/WindowFrame.h"
#include "Platform/window/X11ThemeVariant.h"

namespace nv::platform {

namespace {

// Applies one scheme to the whole process first and to the view's own frame second. update()
// stores the values and calls apply(), which can be repeated freely because the palette and
// background are compared with what is in force before they are set. The desktop's palette and the
// counters are process-wide and shared by all instances, so the last one applied decides the
// application's palette.
WindowAppearance::Counts& mutableCounts() {
  static WindowAppearance::Counts counts;
  return counts;
}

// Empty until the first capture, which is how applicationPalette() knows that it still has to take
// one.
std::optional<QPalette>& desktopPalette() {
  static std::optional<QPalette> palette;
  return palette;
}

}  // namespace

WindowAppearance::WindowAppearance(QWidget& view) : view_(&view) {}

const WindowAppearance::Counts& WindowAppearance::counts() { return mutableCounts(); }

void WindowAppearance::captureDesktopPalette() { desktopPalette() = QApplication::palette(); }

void WindowAppearance::update(Appearance scheme, std::optional<QColor> background, std::optional<QColor> tint) {
  scheme_ = scheme;
  background_ = std::move(background);
  tint_ = std::move(tint);
  apply();
}

QPalette WindowAppearance::applicationPalette(Appearance scheme, const std::optional<QColor>& tint) {
  // Has to happen before apply() first replaces the application palette; after that,
  // QApplication::palette() may return a palette made here.
  if (!desktopPalette()) captureDesktopPalette();
  QPalette palette =
      EffectiveAppearance::fromPalette(*desktopPalette()) == scheme ? *desktopPalette() : SchemePalette::make(scheme);
  if (tint) {
    // The Disabled group keeps its own colours, so disabled controls do not take on the tint. As
    // each call starts from an untinted palette, an earlier tint never lingers.
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
      palette.setColor(group, QPalette::Highlight, *tint);
      palette.setColor(group, QPalette::Link, *tint);
    }
  }
  return palette;
}

void WindowAppearance::apply() {
  Q_ASSERT(isMainThread());
  // The view is held weakly and may have been destroyed since.
  if (!view_) return;
  // The frame the view stands in now: while a page moves between frames,
  // its own record may still name the frame it left.
  QWidget* page = windowOf(view_);
  auto* frame = page ? qobject_cast<WindowFrame*>(page->window()) : nullptr;
  if (!frame) return;

  // The application's palette and appearance before the frame first shows,
  // so that its first frame is laid out and drawn as it will stay.
  EffectiveAppearance::instance().setSetting(scheme_ == Appearance::dark ? AppearanceSetting::dark
                                                                         : AppearanceSetting::light);
  const QPalette palette = applicationPalette(scheme_, tint_);
  // Setting a palette sends change events to the widgets, so an equal one is not set again.
  if (!(QApplication::palette() == palette)) {
    QApplication::setPalette(palette);
    QToolTip::setPalette(palette);
    ++mutableCounts().palette;
  }
  // A hidden frame has had the process-wide part by now; its theme variant and background wait for
  // an apply() made once it is visible.
  if (!frame->isVisible()) return;

  if (X11ThemeVariant::apply(*frame, scheme_)) ++mutableCounts().themeVariant;

  if (background_ && frame->palette().color(QPalette::Window) != *background_) {
    // Only the window colour is changed on a copy of the frame's palette, so its other roles stay
    // as they are.
    QPalette colours = frame->palette();
    colours.setColor(QPalette::Window, *background_);
    frame->setPalette(colours);
    ++mutableCounts().background;
  }
}

}  // namespace nv::platform
