// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/window/TextStyles.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace nv::platform {

namespace {

// Makes each named style by setting size and weight on a copy of a base font, so the application
// font itself is never changed.
QFont sized(QFont font, double points, QFont::Weight weight = QFont::Normal) {
  font.setPointSizeF(points);
  font.setWeight(weight);
  return font;
}

}  // namespace

QFont textStyleFont(TextStyle style) {
  const QFont application = QGuiApplication::font();
  switch (style) {
    case TextStyle::body:
      return sized(application, 13);
    case TextStyle::callout:
      return sized(application, 12);
    case TextStyle::caption:
      return sized(application, 10);
    case TextStyle::headline:
      return sized(application, 13, QFont::DemiBold);
    case TextStyle::title2:
      return sized(application, 17, QFont::DemiBold);
    case TextStyle::monospacedBody:
      // The one style not based on the application font; it takes only its family and other traits
      // from the system's fixed-pitch font.
      return sized(QFontDatabase::systemFont(QFontDatabase::FixedFont), 13);
  }
  // Reached only by a value outside the enumeration, which gets the application font at its own
  // size.
  return application;
}

}  // namespace nv::platform
