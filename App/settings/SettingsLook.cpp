// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/settings/SettingsLook.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>

#include "App/appearance/WindowStyle.h"
#include "App/chrome/BarColor.h"

namespace nv {

// Supplies the fonts, focus ring and secondary text colour that the settings controls have in
// common. The ring works in two steps: a control calls noteFocusIn when it gains the focus, which
// stores the reason on the widget, and showsFocusRing reads it when the control paints. Font sizes
// are rounded to whole pixels, 8.5 becoming 9.
QFont settingsFont(double pixels, QFont::Weight weight) {
  QFont font = QApplication::font();
  font.setPixelSize(int(pixels + 0.5));
  font.setWeight(weight);
  return font;
}

namespace {

constexpr const char* keyboardFocusProperty = "nvKeyboardFocus";

}  // namespace

// Both tests are needed: the property is not cleared when the focus leaves, so alone it would keep
// the ring on.
bool showsFocusRing(const QWidget* view) { return view->hasFocus() && view->property(keyboardFocusProperty).toBool(); }

void noteFocusIn(QWidget* view, const QFocusEvent* event) {
  const Qt::FocusReason reason = event->reason();
  // Written on every focus gain, so a later click overwrites an earlier Tab.
  view->setProperty(keyboardFocusProperty, reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason);
}

void paintFocusRing(QPainter& painter, const QPainterPath& shape, const WindowStyle& style, const QWidget* view) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // The ring keeps its full strength even if the caller has faded the painter.
  painter.setOpacity(1);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(barColor(style.accent, view), 2));
  // The pen is centred on the outline; the clip drops its outer half, so nothing is drawn beyond
  // the shape.
  painter.setClipPath(shape);
  painter.drawPath(shape);
  painter.restore();
}

void paintSecondaryText(QWidget* view, const WindowStyle& style) {
  // Starts from the widget's present palette, so its other roles keep their colours, as does the
  // disabled group.
  QPalette colours = view->palette();
  const QColor secondary = barColor(style.secondaryText, view);
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text}) {
    colours.setColor(QPalette::Active, role, secondary);
    colours.setColor(QPalette::Inactive, role, secondary);
  }
  view->setPalette(colours);
}

}  // namespace nv
