#pragma once
// A theme colour as the given widget draws it, in its window's appearance.
#include <QColor>

#include "Platform/graphics/Color.h"

class QWidget;

namespace nv {

QColor barColor(const platform::Color& color, const QWidget* view);

}  // namespace nv
