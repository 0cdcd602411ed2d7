// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/layout/TextMeasure.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

#include "Platform/layout/LayoutManager.h"

namespace nv::platform::textmeasure {

namespace {

// One unwrapped line of `text` (a paragraph style may still break it at
// line separators).
std::shared_ptr<const TypesetParagraph> singleLine(const AttributedString& text) {
  TypesetOptions options;
  // Wide enough that ordinary text does not wrap; the padding stays 0, so no inset enters the
  // measurements.
  options.width = 1e7;
  return paragraphtypesetter::typeset(text, options);
}

// A private layout of the whole text wrapped at `width`.
struct PrivateLayout {
  // Declared before the manager, so it is built first and destroyed last: the manager is given its
  // address.
  TextStorage storage;
  LayoutManager manager;
  PrivateLayout(const AttributedString& text, qreal width) : storage(text) {
    // The width is set before the storage is attached, so nothing is laid out at the default width
    // first. A zero or negative width becomes 1.
    manager.textContainer().setSize(QSizeF(std::max<qreal>(width, 1), TextContainer::unlimited));
    manager.setTextStorage(&storage);
    manager.ensureLayout(manager.documentRange());
  }
};

}  // namespace

qreal advance(const QString& text, const QFont& font) { return QFontMetricsF(font).horizontalAdvance(text); }

QSizeF size(const AttributedString& text) {
  PrivateLayout layout(text, 1e7);
  qreal width = 0, height = 0;
  layout.manager.enumerateFragments(0, {}, [&](LayoutFragment& fragment) {
    // Each fragment overwrites the height, so the last one visited decides it, while the width is
    // a maximum over all lines.
    height = fragment.layoutFragmentFrame().bottom();
    for (const LineFragment& line : fragment.textLineFragments())
      width = std::max(width, line.typographicBounds().right());
    return true;
  });
  return QSizeF(width, height);
}

qreal typographicWidth(const AttributedString& text, Range range) {
  // A range reaching past the text is clipped to what exists; if nothing is left, the width is 0.
  const Range r = range.intersection(Range(0, text.length()));
  if (r.isEmpty()) return 0;
  qreal width = 0;
  for (const TypesetLine& line : singleLine(text.substring(r))->lines)
    width = std::max(width, line.typographicBounds.width());
  return width;
}

QRectF inkBounds(const AttributedString& text, Range range) {
  const Range r = range.intersection(Range(0, text.length()));
  if (r.isEmpty()) return QRectF();
  // The whole text is typeset rather than the substring, so the glyphs are shaped together with
  // their neighbours and the run locations need no shifting.
  const auto paragraph = singleLine(text);
  const QTextLayout* layout = &paragraph->layout();
  if (layout->lineCount() == 0) return QRectF();
  const QTextLine first = layout->lineAt(0);
  // Glyph positions are in layout coordinates. With an origin of (12, 20), a glyph at (30, 20)
  // moves to (18, 0), and ink above the baseline gets a negative y.
  const QPointF origin(first.x(), paragraph->lines[0].baseline);
  QRectF ink;
  // Glyph runs do not split by colour, so each visible stretch is asked apart.
  text.enumerateAttributes(r, {}, [&](const AttributeDict& a, Range run, bool&) {
    if (a.contains(AttrKey::attachment) || a.get<bool>(AttrKey::zeroAdvance).value_or(false)) return;
    // A run without a colour counts as visible, and so does a nearly clear one: only an alpha of
    // exactly 0 is skipped.
    if (auto color = a.get<Color>(AttrKey::foregroundColor); color && color->alphaComponent() == 0) return;
    for (const QGlyphRun& glyphs : layout->glyphRuns(int(run.location), int(run.length))) {
      const QRawFont font = glyphs.rawFont();
      const auto indexes = glyphs.glyphIndexes();
      const auto positions = glyphs.positions();
      for (int i = 0; i < indexes.size(); ++i) {
        const QRectF box = font.boundingRect(indexes[i]);
        // Glyphs with no outline, such as spaces, must not stretch the result.
        if (box.isEmpty()) continue;
        ink |= box.translated(positions[i] - origin);
      }
    }
  });
  return ink;
}

void drawString(QPainter& painter, QPointF topLeft, const QString& text, const QFont& font, const QColor& color) {
  painter.save();
  painter.setFont(font);
  painter.setPen(color);
  // Qt draws from the baseline, so the ascent is added: a top of 10 and an ascent of 12 put the
  // baseline at 22.
  painter.drawText(topLeft + QPointF(0, QFontMetricsF(font).ascent()), text);
  painter.restore();
}

QRectF boundingRect(const AttributedString& text, qreal width) {
  PrivateLayout layout(text, width);
  QRectF box;
  qreal right = 0;
  layout.manager.enumerateFragments(0, {}, [&](LayoutFragment& fragment) {
    box |= fragment.layoutFragmentFrame();
    for (const LineFragment& line : fragment.textLineFragments())
      right = std::max(right, line.typographicBounds().right());
    return true;
  });
  // Lines ending at 80 in a width of 200 give 80, while a line overflowing to 230 is held to 200.
  return QRectF(0, 0, std::min(right, width), box.bottom());
}

void draw(QPainter& painter, const AttributedString& text, const QRectF& rect, Appearance appearance) {
  PrivateLayout layout(text, rect.width());
  layout.manager.setAppearance(appearance);
  layout.manager.enumerateFragments(0, {}, [&](LayoutFragment& fragment) {
    // A fragment at (0, 40) in a rectangle starting at (10, 100) is drawn at (10, 140). The
    // rectangle's height is not used, so longer text runs on below it.
    fragment.draw(painter, rect.topLeft() + fragment.layoutFragmentFrame().topLeft());
    return true;
  });
}

}  // namespace nv::platform::textmeasure
