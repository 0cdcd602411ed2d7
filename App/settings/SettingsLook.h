// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the settings window's controls share: their fonts, sized in
// device-independent pixels as the window's other measures are, and the ring
// that shows which control the keyboard is on.
#include <QFont>

class QFocusEvent;
class QPainter;
class QPainterPath;
class QWidget;

namespace nv {

struct WindowStyle;

// The application font at `pixels`, with `weight`.
QFont settingsFont(double pixels, QFont::Weight weight = QFont::Normal);
// Whether `view` has the focus and came to it by the keyboard (Tab, or a
// control moving it on); a click or the window's activation shows no ring.
bool showsFocusRing(const QWidget* view);
// Notes how `view` got the focus; controls call it from focusInEvent.
void noteFocusIn(QWidget* view, const QFocusEvent* event);
// A 2 pt ring in the style's accent just inside `shape`, on `view`.
void paintFocusRing(QPainter& painter, const QPainterPath& shape, const WindowStyle& style, const QWidget* view);
// Sets `view`'s text, active and inactive, to the style's secondary text colour.
void paintSecondaryText(QWidget* view, const WindowStyle& style);

}  // namespace nv
