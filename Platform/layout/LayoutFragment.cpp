// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/layout/LayoutFragment.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <set>

#include "Platform/layout/LayoutManager.h"

namespace nv::platform {

// Paints one typeset paragraph and answers where stretches of it lie. The layout manager hands
// over a read-only typeset through setLayout, which sets the frame's height and discards line
// objects made from the previous one; until then drawGlyphs and rangeRects have nothing to work
// on. drawGlyphs paints in layers, from background runs through drawing-only backgrounds, glyphs,
// spelling marks and strikethroughs to pictures. Offsets into the typeset count from the
// paragraph's start, while the manager's rendering attributes use document offsets and are shifted
// on the way in.
LayoutFragment::LayoutFragment(TextElement element, LayoutManager* manager)
    : element_(std::move(element)), manager_(manager) {}

LayoutFragment::~LayoutFragment() = default;

// Passing null clears the lines but leaves the frame's height as it was. Resetting linesMade_
// matters as much as clearing the vector, because textLineFragments would otherwise return an
// empty list for the new typeset.
void LayoutFragment::setLayout(std::shared_ptr<const TypesetParagraph> typeset) {
  typeset_ = std::move(typeset);
  lines_.clear();
  linesMade_ = false;
  if (!typeset_) return;
  frame_.setHeight(typeset_->height);
}

// The flag is set even when there is no typeset; setLayout resets it, so the lines are built on
// the first call after a layout arrives. The next setLayout empties the vector behind the returned
// reference.
const std::vector<LineFragment>& LayoutFragment::textLineFragments() const {
  if (!linesMade_ && typeset_) {
    lines_.reserve(typeset_->lines.size());
    for (int i = 0; i < int(typeset_->lines.size()); ++i) lines_.emplace_back(typeset_, i);
  }
  linesMade_ = true;
  return lines_;
}

// The union counts glyphs that overhang the frame, such as slanted letters at an edge, as drawn
// area. drawGlyphs uses this rectangle as the outer limit when it cuts out excluded backgrounds.
QRectF LayoutFragment::renderingSurfaceBounds() const {
  QRectF bounds(QPointF(0, 0), frame_.size());
  return typeset_ ? bounds | typeset_->glyphBounds : bounds;
}

void LayoutFragment::draw(QPainter& painter, QPointF point) { drawGlyphs(painter, point); }

// Gives at most one rectangle per line, so a range wrapping over three lines yields up to three.
// Capping endLine at the line count lets the default SIZE_MAX mean the rest of the paragraph.
std::vector<QRectF> LayoutFragment::rangeRects(Range local, size_t firstLine, size_t endLine) const {
  std::vector<QRectF> rects;
  if (!typeset_) return rects;
  endLine = std::min(endLine, typeset_->lines.size());
  for (size_t i = firstLine; i < endLine; ++i) {
    const TypesetLine& line = typeset_->lines[i];
    // A negative layoutLine marks the extra line after a final terminator, which has no text to
    // cover.
    if (line.layoutLine < 0) continue;
    const Range part = local.intersection(line.characterRange);
    if (part.isEmpty()) continue;
    const qreal x1 = typeset_->xForIndex(line, part.location);
    const qreal x2 = typeset_->xForIndex(line, part.end());
    // In right-to-left text the later index lies further left, so the edges are put in order
    // below. Equal edges would give a rectangle without width.
    if (x1 == x2) continue;
    rects.emplace_back(std::min(x1, x2), line.typographicBounds.y(), std::abs(x2 - x1),
                       line.typographicBounds.height());
  }
  return rects;
}

namespace {

// One selection per stretch where the drawing-only attributes stay the same.
// Spelling marks are left out and collected, paragraph-relative, in
// `misspelled`: a selection makes the layout draw its lines once more, which
// a screen full of marks cannot afford on every keystroke.
QList<QTextLayout::FormatRange> renderingSelections(const RenderingAttributes& attributes, Range paragraph,
                                                    qsizetype contentsLength, Appearance appearance,
                                                    std::vector<Range>& misspelled) {
  QList<QTextLayout::FormatRange> selections;
  const Range contents(paragraph.location, contentsLength);
  std::vector<std::pair<AttrKey, RenderingAttributes::Entry>> entries;
  std::set<qsizetype> cuts;
  attributes.forEach(contents, [&](AttrKey key, const RenderingAttributes::Entry& e) {
    if (key == AttrKey::backgroundColor) return;  // painted with the line boxes
    if (key == AttrKey::spellingState) {
      if (e.value.toInt() != 0) misspelled.push_back(e.range.shifted(-paragraph.location));
      return;
    }
    entries.emplace_back(key, e);
    cuts.insert(e.range.location);
    cuts.insert(e.range.end());
  });
  // Cutting at both ends of the collected entries means no entry covers a piece partly. With a
  // colour on [0, 10) and an underline on [5, 15) the cuts are 0, 5, 10, 15, giving three
  // selections: colour, both, underline.
  for (auto it = cuts.begin(); it != cuts.end() && std::next(it) != cuts.end(); ++it) {
    const Range piece = Range::fromBounds(*it, *std::next(it));
    QTextCharFormat format;
    bool any = false;
    for (const auto& [key, e] : entries) {
      if (!e.range.contains(piece)) continue;
      if (key == AttrKey::foregroundColor && e.value.canConvert<Color>()) {
        format.setForeground(e.value.value<Color>().resolved(appearance));
        any = true;
      } else if (key == AttrKey::underlineStyle && e.value.toInt() != 0) {
        format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
        any = true;
      } else if (key == AttrKey::underlineColor && e.value.canConvert<Color>()) {
        format.setUnderlineColor(e.value.value<Color>().resolved(appearance));
        any = true;
      }
    }
    // A gap between two entries also becomes a piece, but no entry contains it, so `any` stays
    // false and it gets no selection.
    if (any) selections.append({int(piece.location - paragraph.location), int(piece.length), format});
  }
  return selections;
}

// A red wave under [x1, x2] centred on `y`: 1 px up and down, 4 px long.
void drawSpellingWave(QPainter& painter, qreal x1, qreal x2, qreal y) {
  constexpr qreal period = 4, amplitude = 1;
  QPolygonF wave;
  wave.reserve(int((x2 - x1) / (period / 2)) + 2);
  bool up = true;
  // Points alternate above and below `y` every 2 px, and the last one lands exactly on x2. From 0
  // to 5 they are at x 0, 2, 4 and 5, so the wave is cut short, not drawn past the word.
  for (qreal x = x1; x < x2; x += period / 2, up = !up) wave.append(QPointF(x, y + (up ? -amplitude : amplitude)));
  wave.append(QPointF(x2, y + (up ? -amplitude : amplitude)));
  painter.drawPolyline(wave);
}

}  // namespace

void LayoutFragment::drawGlyphs(QPainter& painter, QPointF point, const QList<QRectF>& excludeRects) {
  if (!typeset_) return;
  const Appearance appearance = manager_ ? manager_->appearance() : Appearance::light;
  const TypesetParagraph& p = *typeset_;
  const Range contents(0, p.contentsLength);
  // Only the lines inside the painter's clip: a long paragraph has many
  // thousands.
  const QRectF clip = painter.hasClipping() ? painter.clipBoundingRect() : QRectF();
  // A null rectangle, as when the painter has no clipping, selects the whole paragraph. Otherwise
  // the clip is moved into fragment coordinates: drawn at y 1000 with a clip from 1200 to 1300,
  // the lines between 200 and 300 are looked up.
  const auto [firstLine, endLine] = clip.isNull() ? std::pair<size_t, size_t>(0, p.lines.size())
                                                  : p.linesBetween(clip.top() - point.y(), clip.bottom() - point.y());
  const auto [firstPiece, endPiece] = clip.isNull()
                                          ? std::pair<int, int>(0, int(p.pieces.size()))
                                          : p.piecesBetween(clip.top() - point.y(), clip.bottom() - point.y());
  painter.save();

  // Background-colour runs, outside the excluded rectangles.
  std::vector<std::pair<QRectF, QColor>> fills;
  p.text.enumerateAttribute(AttrKey::backgroundColor, contents, {}, [&](const QVariant* value, Range r, bool&) {
    if (!value || !value->canConvert<Color>()) return;
    const QColor color = value->value<Color>().resolved(appearance);
    for (const QRectF& rect : rangeRects(r, firstLine, endLine)) fills.emplace_back(rect.translated(point), color);
  });
  if (!fills.empty()) {
    // This inner save confines the cut-out clip to the fills. Without the matching restore, the
    // glyphs inside the excluded rectangles would be clipped away too.
    painter.save();
    if (!excludeRects.isEmpty()) {
      QPainterPath clip;
      // The surface bounds need moving to `point`; excludeRects already arrive in the painter's
      // coordinates and are used as they are.
      clip.addRect(renderingSurfaceBounds().translated(point));
      QPainterPath excluded;
      for (const QRectF& rect : excludeRects) excluded.addRect(rect);
      painter.setClipPath(clip.subtracted(excluded), Qt::IntersectClip);
    }
    for (const auto& [rect, color] : fills) painter.fillRect(rect, color);
    painter.restore();
  }

  // Drawing-only backgrounds, then the glyphs with the other drawing-only attributes.
  QList<QTextLayout::FormatRange> selections;
  std::vector<Range> misspelled;
  if (manager_) {
    const Range paragraph = rangeInElement();
    // These fills come after the clip is restored, so excludeRects does not hold them back. A
    // fragment without a manager skips them and the selections.
    for (const auto& e : manager_->renderingAttributes().entries(AttrKey::backgroundColor, paragraph)) {
      if (!e.value.canConvert<Color>()) continue;
      const QColor color = e.value.value<Color>().resolved(appearance);
      for (const QRectF& rect : rangeRects(e.range.shifted(-paragraph.location), firstLine, endLine))
        painter.fillRect(rect.translated(point), color);
    }
    selections =
        renderingSelections(manager_->renderingAttributes(), paragraph, p.contentsLength, appearance, misspelled);
  }
  // Only the lines inside the painter's clip: a long paragraph with many
  // marked runs would otherwise be shaped whole for each run.
  for (int k = firstPiece; k < endPiece; ++k) {
    // Each piece has its own text layout, whose offsets start at 0, so selections are clipped to
    // the piece and rebased. A selection on [90, 110) becomes offset 0, length 10 in the piece
    // [100, 200).
    const Range piece = p.pieces[size_t(k)].range();
    QList<QTextLayout::FormatRange> local;
    for (const QTextLayout::FormatRange& s : selections) {
      const Range part = Range(s.start, s.length).intersection(piece);
      if (!part.isEmpty()) local.append({int(part.location - piece.location), int(part.length), s.format});
    }
    p.layout(k).draw(&painter, point, p.pieces.size() == 1 ? selections : local, clip);
  }

  // Spelling marks: a wave under the words, half-way down the descent.
  if (!misspelled.empty()) {
    painter.save();
    painter.setPen(QPen(QColor(Qt::red), 1));
    for (size_t i = firstLine; i < endLine; ++i) {
      const TypesetLine& line = p.lines[i];
      if (line.layoutLine < 0) continue;
      // The clamp keeps the wave clear of the baseline in small fonts and close to the word in
      // large ones: a descent of 2 gives 1.5, 4 gives 2 and 10 gives 3.
      const qreal y = point.y() + line.baseline + std::clamp<qreal>(line.descent / 2, 1.5, 3);
      for (const Range word : misspelled) {
        const Range part = word.intersection(line.characterRange);
        if (part.isEmpty()) continue;
        const qreal x1 = p.xForIndex(line, part.location), x2 = p.xForIndex(line, part.end());
        if (x1 != x2) drawSpellingWave(painter, point.x() + std::min(x1, x2), point.x() + std::max(x1, x2), y);
      }
    }
    painter.restore();
  }

  // Strikethroughs, in their own colour.
  p.text.enumerateAttributes(contents, {}, [&](const AttributeDict& a, Range r, bool&) {
    if (a.get<int>(AttrKey::strikethroughStyle).value_or(0) == 0) return;
    if (a.get<bool>(AttrKey::zeroAdvance).value_or(false)) return;
    const QFontMetricsF fm(paragraphtypesetter::fontOf(a));
    QColor color = Qt::black;
    // The strikethrough's own colour wins, then the text colour, then black.
    if (auto c = a.get<Color>(AttrKey::strikethroughColor))
      color = c->resolved(appearance);
    else if (auto f = a.get<Color>(AttrKey::foregroundColor))
      color = f->resolved(appearance);
    const qreal thickness = std::max<qreal>(fm.lineWidth(), 1.0);
    for (size_t i = firstLine; i < endLine; ++i) {
      const TypesetLine& line = p.lines[i];
      if (line.layoutLine < 0 || !r.intersects(line.characterRange)) continue;
      const Range part = r.intersection(line.characterRange);
      const qreal x1 = p.xForIndex(line, part.location), x2 = p.xForIndex(line, part.end());
      // strikeOutPos is measured upwards from the baseline, and the bar is centred on the result.
      // With a baseline of 20, a position of 5 and a thickness of 1 it covers 14.5 to 15.5.
      const qreal y = line.baseline - fm.strikeOutPos();
      painter.fillRect(QRectF(std::min(x1, x2), y - thickness / 2, std::abs(x2 - x1), thickness).translated(point),
                       color);
    }
  });

  // Attachment pictures, in the room their characters reserve.
  for (const TypesetAttachment& a : p.attachments) {
    if (!a.attachment->picture) continue;
    for (size_t i = firstLine; i < endLine; ++i) {
      const TypesetLine& line = p.lines[i];
      if (line.layoutLine < 0 || !line.characterRange.contains(a.index)) continue;
      // The bounds' y counts upwards from the baseline, so it is subtracted. With a baseline of
      // 20, y -3 and height 12, the picture runs from 11 to 23, its lowest 3 px below the
      // baseline.
      const QRectF b = a.attachment->bounds;
      const qreal x = p.xForIndex(line, a.index);
      a.attachment->picture->draw(
          painter, QRectF(x, line.baseline - b.y() - b.height(), b.width(), b.height()).translated(point));
    }
  }
  painter.restore();
}

}  // namespace nv::platform
