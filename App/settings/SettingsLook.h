#pragma once
// What the settings window's controls share: their fonts, sized in
// device-independent pixels as the window's other measures are, and the ring
// that shows which control the keyboard is on.
#include <QFont>

class QPainter;
class QPainterPath;
class QWidget;

namespace nv {

struct WindowStyle;

// The application font at `pixels`, with `weight`.
QFont settingsFont(double pixels, QFont::Weight weight = QFont::Normal);
// A 2 pt ring in the style's accent just inside `shape`, on `view`.
void paintFocusRing(QPainter& painter, const QPainterPath& shape, const WindowStyle& style, const QWidget* view);

}  // namespace nv
