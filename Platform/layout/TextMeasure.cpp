#include "Platform/layout/TextMeasure.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

#include "Platform/layout/LayoutManager.h"

namespace nv::platform::textmeasure {

namespace {

// One line of `text` with its runs' formats, not wrapped.
std::unique_ptr<QTextLayout> singleLine(const AttributedString& text) {
  QList<QTextLayout::FormatRange> formats;
  text.enumerateAttributes(Range(0, text.length()), {}, [&](const AttributeDict& a, Range r, bool&) {
    formats.append({int(r.location), int(r.length), paragraphtypesetter::charFormat(a, Appearance::light)});
  });
  auto layout = std::make_unique<QTextLayout>(text.string());
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  layout->setTextOption(option);
  layout->setFormats(formats);
  layout->beginLayout();
  QTextLine line = layout->createLine();
  if (line.isValid()) line.setLineWidth(1e7);
  layout->endLayout();
  return layout;
}

// A private layout of the whole text wrapped at `width`.
struct PrivateLayout {
  TextStorage storage;
  LayoutManager manager;
  PrivateLayout(const AttributedString& text, qreal width) : storage(text) {
    manager.textContainer().setSize(QSizeF(std::max<qreal>(width, 1), TextContainer::unlimited));
    manager.setTextStorage(&storage);
    manager.ensureLayout(manager.documentRange());
  }
};

}  // namespace

qreal advance(const QString& text, const QFont& font) { return QFontMetricsF(font).horizontalAdvance(text); }

QSizeF size(const AttributedString& text) {
  const QRectF box = boundingRect(text, 1e7);
  qreal width = 0;
  PrivateLayout layout(text, 1e7);
  layout.manager.enumerateFragments(0, {}, [&](LayoutFragment& fragment) {
    for (const LineFragment& line : fragment.textLineFragments())
      width = std::max(width, line.typographicBounds().right());
    return true;
  });
  return QSizeF(width, box.height());
}

qreal typographicWidth(const AttributedString& text, Range range) {
  const Range r = range.intersection(Range(0, text.length()));
  if (r.isEmpty()) return 0;
  const auto layout = singleLine(text.substring(r));
  return layout->lineCount() ? layout->lineAt(0).naturalTextWidth() : 0;
}

QRectF inkBounds(const AttributedString& text, Range range) {
  const Range r = range.intersection(Range(0, text.length()));
  if (r.isEmpty()) return QRectF();
  const auto layout = singleLine(text);
  if (layout->lineCount() == 0) return QRectF();
  const qreal baseline = layout->lineAt(0).ascent();
  QRectF ink;
  // Glyph runs do not split by colour, so each visible stretch is asked apart.
  text.enumerateAttributes(r, {}, [&](const AttributeDict& a, Range run, bool&) {
    if (a.contains(AttrKey::Attachment) || a.get<bool>(AttrKey::ZeroAdvance).value_or(false)) return;
    if (auto color = a.get<Color>(AttrKey::ForegroundColor); color && color->alphaComponent() == 0) return;
    for (const QGlyphRun& glyphs : layout->glyphRuns(int(run.location), int(run.length))) {
      const QRawFont font = glyphs.rawFont();
      const auto indexes = glyphs.glyphIndexes();
      const auto positions = glyphs.positions();
      for (int i = 0; i < indexes.size(); ++i) {
        const QRectF box = font.boundingRect(indexes[i]);
        if (box.isEmpty()) continue;
        ink |= box.translated(positions[i] - QPointF(0, baseline));
      }
    }
  });
  return ink;
}

void drawString(QPainter& painter, QPointF topLeft, const QString& text, const QFont& font, const QColor& color) {
  painter.save();
  painter.setFont(font);
  painter.setPen(color);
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
  return QRectF(0, 0, std::min(right, width), box.bottom());
}

void draw(QPainter& painter, const AttributedString& text, const QRectF& rect, Appearance appearance) {
  PrivateLayout layout(text, rect.width());
  layout.manager.setAppearance(appearance);
  layout.manager.enumerateFragments(0, {}, [&](LayoutFragment& fragment) {
    fragment.draw(painter, rect.topLeft() + fragment.layoutFragmentFrame().topLeft());
    return true;
  });
}

}  // namespace nv::platform::textmeasure
