/*
 * Resolves a theme colour against the effective appearance of the given widget.
 */
#include "App/editorwindow/BarColor.h"

#include "Platform/runtime/EffectiveAppearance.h"

namespace nv {

QColor barColor(const platform::Color& color, const QWidget* view) {
  return color.resolved(platform::EffectiveAppearance::instance().of(view));
}

}  // namespace nv
