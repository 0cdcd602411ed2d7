// SPDX-License-Identifier: GPL-3.0-or-later
// The background passes: the code-block panel, highlight boxes fitted to the
// glyph ink, inline-code boxes.
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <cmath>

#include "MarkdownEngine/configuration/MarkdownEditorConfiguration.h"
#include "MarkdownEngine/styling/AttributeKeys.h"
#include "MarkdownEngine/view/MarkdownTextLayoutFragment.h"
#include "Platform/layout/LayoutManager.h"
#include "Platform/layout/TextMeasure.h"
#include "Platform/textview/TextView.h"

namespace nv {

using platform::AttrKey;
using platform::Color;
using platform::LineFragment;
using platform::Range;

namespace {

// The stored type must be exactly Color. A run without the attribute, or one holding another type
// such as QColor, counts as having no colour, and nothing is converted.
std::optional<Color> colorValue(const QVariant* value) {
  if (!value || value->metaType() != QMetaType::fromType<Color>()) return std::nullopt;
  return value->value<Color>();
}

// Device pixels per point of the view's window, else of the screen, else 2.
qreal pixelScale(const QWidget* view) {
  // A widget's window has no native handle until it is created, so a view that is not yet shown
  // falls through to the primary screen.
  if (view) {
    if (const QWindow* window = view->window()->windowHandle()) return window->devicePixelRatio();
  }
  if (const QScreen* screen = QGuiApplication::primaryScreen()) return screen->devicePixelRatio();
  return 2;
}

}  // namespace

QPainterPath MarkdownTextLayoutFragment::roundedPath(const QRectF& rect, qreal topRadius, qreal bottomRadius) {
  // Half the shorter side is the limit, so two corners on one side can't overlap: a 100 by 10
  // rectangle asked for radius 8 gets 5. The outer max turns a negative radius into a square
  // corner.
  const qreal limit = std::min(rect.width() / 2, rect.height() / 2);
  const qreal rt = std::max<qreal>(0, std::min(topRadius, limit));
  const qreal rb = std::max<qreal>(0, std::min(bottomRadius, limit));
  const qreal left = rect.left(), right = rect.right(), top = rect.top(), bottom = rect.bottom();
  QPainterPath path;
  // The outline runs clockwise from just after the top-left corner. Qt measures arc angles
  // counter-clockwise from three o'clock, hence the negative sweeps. With a radius of 0 the arc is
  // left out and the two straight edges meet in the corner itself.
  path.moveTo(left + rt, top);
  path.lineTo(right - rt, top);
  if (rt > 0) path.arcTo(QRectF(right - 2 * rt, top, 2 * rt, 2 * rt), 90, -90);
  path.lineTo(right, bottom - rb);
  if (rb > 0) path.arcTo(QRectF(right - 2 * rb, bottom - 2 * rb, 2 * rb, 2 * rb), 0, -90);
  path.lineTo(left + rb, bottom);
  if (rb > 0) path.arcTo(QRectF(left, bottom - 2 * rb, 2 * rb, 2 * rb), 270, -90);
  path.lineTo(left, top + rt);
  if (rt > 0) path.arcTo(QRectF(left, top, 2 * rt, 2 * rt), 180, -90);
  path.closeSubpath();
  return path;
}

void MarkdownTextLayoutFragment::drawCodeBlockBackground(QPainter& painter, QPointF point,
                                                         const DrawContext& context) const {
  const auto range = storageRange();
  // This check must come before storage() is dereferenced, because storageRange() yields nothing
  // when there is no storage.
  if (!range || !isCodeBlockParagraph()) return;
  const platform::AttributedString& text = storage()->attributedString();
  const auto color = text.attributeValue<Color>(AttrKey::backgroundColor, range->location);
  if (!color) return;

  // The empty line after a closing line break is not covered.
  qreal height = layoutFragmentFrame().height();
  const auto& lines = textLineFragments();
  // With two lines of 20 points, the second one empty, the panel is 20 high instead of 40. A
  // fragment whose only line is empty keeps its full height.
  if (lines.size() > 1 && lines.back().characterRange().isEmpty()) height -= lines.back().typographicBounds().height();

  // Paragraphs of one block join into one panel, rounded only at its outer corners.
  const MarkdownEditorConfiguration* config = configuration();
  const qreal radius = config ? config->codeBlock.cornerRadius : 0;
  qreal top = 0, bottom = 0;
  if (radius > 0) {
    // The characters just before and just after the paragraph decide. If the neighbour also has
    // the code background, that side stays square and the panels run on into each other. At the
    // start or end of the text these indexes lie outside it.
    top = hasCodeBackground(range->location - 1, text) ? 0 : radius;
    bottom = hasCodeBackground(range->end(), text) ? 0 : radius;
  }
  // Edges on device pixels, so that adjacent panels meet without a seam.
  const qreal scale = pixelScale(textView());
  // At scale 2, a top of 10.3 and a height of 20 give edges at 10 and 30.5. The next panel starts
  // at 30.3, which floors to 30, so the two overlap by one device pixel rather than leave a gap.
  const qreal y0 = std::floor(point.y() * scale) / scale;
  const qreal y1 = std::ceil((point.y() + height) * scale) / scale;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(roundedPath(QRectF(context.containerLeft, y0, context.containerWidth, y1 - y0), top, bottom),
                   resolved(*color));
  painter.restore();
}

QRectF MarkdownTextLayoutFragment::inkBounds(const LineFragment& line) const {
  // The cache is valid for one typeset paragraph, compared by address. Checking the first entry is
  // enough, because the list is emptied before lines of a new paragraph are added. This const
  // method writes to the cache, so one fragment must not be measured from two threads at once.
  if (!lineInk_.empty() && &lineInk_.front().first.paragraph() != typesetParagraph()) lineInk_.clear();
  for (const auto& [measured, ink] : lineInk_)
    if (measured == line) return ink;
  const Range range = line.characterRange();
  // The substring is indexed from 0, so the measured range starts at 0 and not at the line's own
  // location. An empty line stores a null rectangle, which blockBackgroundRects() skips.
  const QRectF ink = range.isEmpty() ? QRectF()
                                     : platform::textmeasure::inkBounds(line.attributedString().substring(range),
                                                                        Range(0, range.length));
  lineInk_.emplace_back(line, ink);
  return ink;
}

std::optional<std::pair<qreal, qreal>> MarkdownTextLayoutFragment::runSpan(const LineFragment& line, Range part) const {
  const Range characters = line.characterRange();
  const qreal x0 = line.locationForCharacterAtIndex(part.location).x();
  // A part that reaches the line's end takes the line's width, since the character after it
  // belongs to the next line. On a line of characters 10 to 20, the part 15 to 20 ends at the
  // width, while 15 to 18 ends at the location of 18.
  const qreal x1 = part.end() < characters.end() ? line.locationForCharacterAtIndex(part.end()).x()
                                                 : line.typographicBounds().width();
  // Written as a negation so that a NaN position is refused along with empty and reversed spans.
  if (!(x0 < x1)) return std::nullopt;
  return std::make_pair(x0, x1);
}

void MarkdownTextLayoutFragment::forEachRunOnEachLine(platform::AttrKey key, const RunLineVisitor& visit) const {
  const auto range = storageRange();
  if (!range) return;
  storage()->enumerateAttribute(key, *range, {}, [&](const QVariant* value, Range run, bool&) {
    const auto color = colorValue(value);
    if (!color) return;
    const Range relative = run.shifted(-range->location);
    for (const LineFragment& line : textLineFragments()) {
      const Range part = line.characterRange().intersection(relative);
      if (part.isEmpty()) continue;
      if (const auto span = runSpan(line, part)) visit(resolved(*color), line, span->first, span->second);
    }
  });
}

std::vector<MarkdownTextLayoutFragment::Background> MarkdownTextLayoutFragment::blockBackgroundRects(
    QPointF origin) const {
  std::vector<Background> entries;
  forEachRunOnEachLine(
      attr::markdownBlockBackground(), [&](const QColor& color, const LineFragment& line, qreal x0, qreal x1) {
        // The ink of the whole line sets the height, so separate highlights on one line share
        // their top and bottom however tall their own letters are.
        const QRectF ink = inkBounds(line);
        if (ink.isNull() || !(ink.height() > 0)) return;
        const QRectF bounds = line.typographicBounds();
        // Ink is measured from the baseline, so its top is normally negative. With the baseline at
        // 30, an ink top of -9 and a height of 12, the box runs from 19 to 35, including the 2
        // points on each side.
        const qreal baseline = origin.y() + bounds.y() + line.glyphOrigin().y();
        entries.push_back(
            {QRectF(origin.x() + bounds.x() + x0 - 2, baseline + ink.top() - 2, x1 - x0 + 4, ink.height() + 4), color});
      });
  return entries;
}

std::vector<MarkdownTextLayoutFragment::Background> MarkdownTextLayoutFragment::inlineCodeRects(QPointF origin) const {
  std::vector<Background> entries;
  forEachRunOnEachLine(attr::inlineCodeBackground(), [&](const QColor& color, const LineFragment& line, qreal x0,
                                                         qreal x1) {
    const QRectF bounds = line.typographicBounds();
    const qreal inset = std::round(bounds.height() * 0.16);
    entries.push_back(
        {QRectF(origin.x() + bounds.x() + x0, origin.y() + bounds.y() + inset, x1 - x0, bounds.height() - 2 * inset),
         color});
  });
  return entries;
}

void MarkdownTextLayoutFragment::drawBlockBackgrounds(QPainter& painter, QPointF point) const {
  const std::vector<Background> entries = blockBackgroundRects(point);
  if (entries.empty()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  for (const Background& entry : entries) {
    QPainterPath path;
    path.addRoundedRect(entry.rect, 2, 2);
    painter.fillPath(path, entry.color);
  }
  painter.restore();
}

void MarkdownTextLayoutFragment::drawInlineCodeBackgrounds(QPainter& painter, QPointF point) const {
  const std::vector<Background> entries = inlineCodeRects(point);
  if (entries.empty()) return;
  const MarkdownEditorConfiguration* config = configuration();
  // Without the editor's configuration the boxes have square corners.
  const qreal radius = config ? config->inlineCode.cornerRadius : 0;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  for (const Background& entry : entries) {
    QPainterPath path;
    path.addRoundedRect(entry.rect, radius, radius);
    painter.fillPath(path, entry.color);
  }
  painter.restore();
}

}  // namespace nv
