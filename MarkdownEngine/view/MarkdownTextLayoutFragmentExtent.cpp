// SPDX-License-Identifier: GPL-3.0-or-later
// How far and how strongly the fragment paints: its drawing extent, focus
// dimming, the selection kept clear of backgrounds, and composition.
#include <QPainter>
#include <QPainterPath>

#include "MarkdownEngine/configuration/MarkdownEditorConfiguration.h"
#include "MarkdownEngine/styling/AttributeKeys.h"
#include "MarkdownEngine/view/MarkdownTextLayoutFragment.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/layout/LayoutManager.h"

namespace nv {

namespace {

// Whether a run of `key` in `range` satisfies `holds`.
bool fragmentExtentRunHolds(const platform::TextStorage& text, platform::AttrKey key, platform::Range range,
                            const std::function<bool(const QVariant&)>& holds) {
  // Stretches without the attribute arrive as a null value and are passed over. The scan ends at
  // the first run that satisfies the test.
  bool found = false;
  text.enumerateAttribute(key, range, {}, [&](const QVariant* value, platform::Range, bool& stop) {
    if (value && holds(*value)) found = stop = true;
  });
  return found;
}

}  // namespace

QRectF MarkdownTextLayoutFragment::renderingSurfaceBounds() const {
  // The order of steps matters. Widening to the container replaces the left edge and the width, so
  // it must come before the unions; otherwise the reach of a picture or box that sticks out
  // sideways would be lost.
  QRectF surface = LayoutFragment::renderingSurfaceBounds();
  if (const auto range = storageRange()) {
    const platform::TextStorage& text = *storage();
    const auto isBool = [](const QVariant& value) { return value.metaType() == QMetaType::fromType<bool>(); };
    const bool fullWidth =
        isCodeBlockParagraph() ||
        fragmentExtentRunHolds(text, attr::thematicBreak(), *range,
                               [&](const QVariant& value) { return isBool(value) && value.toBool(); }) ||
        fragmentExtentRunHolds(text, attr::blockquoteLevel(), *range,
                               [](const QVariant& value) { return value.metaType() == QMetaType::fromType<int>(); }) ||
        fragmentExtentRunHolds(text, attr::taskCheckbox(), *range, isBool);
    if (fullWidth) {
      const qreal width = layoutManager() ? layoutManager()->textContainer().size().width() : surface.width();
      // The surface is in the fragment's own coordinates, so the container's left edge lies at
      // minus the frame's x. A frame at x 5 in a container 400 wide gives -5 to 395.
      surface = QRectF(-layoutFragmentFrame().x(), surface.y(), width, surface.height());
    }
    // Both ends grow even when the fragment lies in the middle of a callout, where band() adds
    // nothing. The surface may be larger than what is painted, but must not be smaller.
    if (const qreal pad = calloutPadding(); pad > 0) surface.adjust(0, -pad, 0, pad);
  }
  for (const QRectF& rect : blockImageRects()) surface = surface.united(rect);
  // Highlight boxes reach 2 points beyond the ink and can leave the line's bounds. The origin is
  // zero because the surface is relative to the fragment.
  for (const Background& box : blockBackgroundRects(QPointF(0, 0))) surface = surface.united(box.rect);
  return surface;
}

bool MarkdownTextLayoutFragment::isDimmedByFocusMode() const {
  const MarkdownEditorConfiguration* config = configuration();
  const auto range = storageRange();
  // A configuration exists only for the editor's view, so passing this check also means that the
  // view read below is not null.
  if (!config || !config->focusMode || !range) return false;
  const platform::TextView* view = textView();
  const platform::Range selected = view->selectedRange();
  // With a real selection, every paragraph it touches stays at full strength and the caret rules
  // below do not apply.
  if (selected.length > 0) return !selected.intersects(*range);
  const qsizetype caret = selected.location;
  // The range is half-open: for a paragraph from 10 to 20, a caret at 20 belongs to the next one.
  if (range->location <= caret && caret < range->end()) return false;
  // At the very end of the text no next paragraph holds the caret. With a text length of 20 and a
  // caret at 20, the paragraph from 10 to 20 therefore stays undimmed.
  return !(caret == storage()->length() && range->end() == caret);
}

QList<QRectF> MarkdownTextLayoutFragment::selectionRects(QPointF point) const {
  QList<QRectF> rects;
  const platform::TextView* view = textView();
  if (!view || !layoutManager()) return rects;
  // The view's own highlight shows an active selection; no view draws it yet,
  // so the selection is always kept clear.
  const QPointF offset = point - layoutFragmentFrame().topLeft();
  const platform::Range element = rangeInElement();
  for (const platform::Range& selected : view->selectedRanges()) {
    // Each selection is cut to this fragment: 5 to 30 over an element from 10 to 20 leaves 10 to
    // 20. Bare carets and selections elsewhere come out empty and are skipped.
    const qsizetype start = std::max(selected.location, element.location);
    const qsizetype end = std::min(selected.end(), element.end());
    if (start >= end) continue;
    layoutManager()->enumerateSegments(platform::Range(start, end - start),
                                       platform::LayoutManager::SegmentType::selection, {},
                                       [&](platform::Range, QRectF frame, qreal) {
                                         // Segment frames are moved by the distance between the
                                         // drawing point and the fragment's place in the layout.
                                         // With the frame at y 100 and drawing at y 40, they move
                                         // up by 60.
                                         if (!frame.isEmpty()) rects.append(frame.translated(offset));
                                         return true;
                                       });
  }
  return rects;
}

QList<QRectF> MarkdownTextLayoutFragment::surfacePieces(const QRectF& surface, const QList<QRectF>& holes) {
  QList<QRectF> pieces{surface};
  // Each hole is cut out of the pieces left by the holes before it, so overlapping holes are
  // handled without being merged first.
  for (const QRectF& hole : holes) {
    if (hole.isEmpty()) continue;
    QList<QRectF> next;
    for (const QRectF& piece : pieces) {
      const QRectF cut = piece.intersected(hole);
      if (cut.isEmpty()) {
        next.append(piece);
        continue;
      }
      // The strips above and below take the piece's full width, and the side parts take just the
      // height of the cut, so no two overlap. A 100 by 30 surface with a hole from 20 to 60 across
      // and 10 to 20 down leaves 100 by 10 twice, 20 by 10 and 40 by 10.
      const QRectF parts[] = {
          QRectF(piece.left(), piece.top(), piece.width(), cut.top() - piece.top()),
          QRectF(piece.left(), cut.bottom(), piece.width(), piece.bottom() - cut.bottom()),
          QRectF(piece.left(), cut.top(), cut.left() - piece.left(), cut.height()),
          QRectF(cut.right(), cut.top(), piece.right() - cut.right(), cut.height()),
      };
      for (const QRectF& part : parts)
        if (!part.isEmpty()) next.append(part);
    }
    pieces = std::move(next);
  }
  return pieces;
}

void MarkdownTextLayoutFragment::clipExcludingSelection(QPainter& painter, const QRectF& surface,
                                                        const QList<QRectF>& holes) {
  QPainterPath path;
  path.setFillRule(Qt::WindingFill);
  for (const QRectF& piece : surfacePieces(surface, holes)) path.addRect(piece);
  // Intersecting keeps any clip already set on the painter. The new clip stays in force
  // afterwards, so the caller has to save the painter before and restore it after.
  painter.setClipPath(path, Qt::IntersectClip);
}

bool MarkdownTextLayoutFragment::suppressesTextDrawing() const {
  const auto* editor = qobject_cast<const NativeTextView*>(textView());
  const auto range = storageRange();
  if (!editor || !range || !editor->hasMarkedText()) return false;
  const platform::Range marked = editor->markedRange();
  // Fragments that the composition does not touch keep their text, even while one is going on
  // elsewhere in the view.
  if (!marked.intersects(*range)) return false;
  // A composition in a table drawn as a picture shows in the picture.
  return editor->renderedTableAt(marked.location).has_value();
}

}  // namespace nv
