// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Measuring and drawing text outside any view, through the same typesetter
// as the editor. Every call builds its own layout, so these work on any
// thread once a QGuiApplication exists.
#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

#include "Platform/graphics/Color.h"
#include "Platform/text/AttributedString.h"

class QPainter;

namespace nv::platform::textmeasure {

// Advance width of `text` on one line in `font`.
qreal advance(const QString& text, const QFont& font);
// Size of the text laid out without wrapping: the widest line and the height
// of all lines.
QSizeF size(const AttributedString& text);
// Width the units of `range` take on one unwrapped line, kerns included.
qreal typographicWidth(const AttributedString& text, Range range);
// The ink of the glyphs of `range` on one unwrapped line, relative to the
// line's start on the baseline (y grows downwards). Runs drawn in a clear
// colour, runs that take no room and attachments leave no ink. Empty when
// nothing draws.
QRectF inkBounds(const AttributedString& text, Range range);
// Draws `text` on one line with the top of its line box at `topLeft`.
void drawString(QPainter& painter, QPointF topLeft, const QString& text, const QFont& font, const QColor& color);
// The box the text takes when wrapped at `width` (x 0, y 0).
QRectF boundingRect(const AttributedString& text, qreal width);
// Draws the text wrapped at `rect`'s width from its top-left corner.
void draw(QPainter& painter, const AttributedString& text, const QRectF& rect,
          Appearance appearance = Appearance::light);

}  // namespace nv::platform::textmeasure
