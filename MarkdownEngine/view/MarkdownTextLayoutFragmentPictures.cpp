// SPDX-License-Identifier: GPL-3.0-or-later
// Rendered pictures: math, images and diagrams drawn in place of their
// hidden source, inline on the baseline or as a block on their line.
#include <QPainter>

#include "MarkdownEngine/styling/AttributeKeys.h"
#include "MarkdownEngine/view/MarkdownTextLayoutFragment.h"
#include "Platform/layout/LayoutManager.h"

namespace nv {

namespace {

// A picture run: its picture and where the attributes ask it to sit.
struct FragmentPictureRun {
  platform::Range range;
  platform::PictureRef picture;
  // Only y, width and height affect placement: y shifts an inline picture from the baseline, and
  // block placement ignores it. The x is never read.
  QRectF bounds;
  bool block = false;
  std::optional<double> offset;
};

// The drawn picture runs of `range`, in storage order; overlay-drawn ones left out.
std::vector<FragmentPictureRun> fragmentPictureRuns(const platform::TextStorage& text, platform::Range range) {
  std::vector<FragmentPictureRun> runs;
  text.enumerateAttribute(
      attr::latexRenderedImage(), range, {}, [&](const QVariant* value, platform::Range run, bool&) {
        if (!value) return;
        // The other attributes are read at the run's first character and stand for the whole run.
        const platform::AttributeDict attributes = text.attributesAt(run.location);
        const platform::PictureRef picture = attr::latexRenderedImageIn(attributes);
        if (!picture || attr::hasScrollableBlockNaturalWidth(attributes)) return;
        // Without styled bounds the picture keeps its own size with no baseline shift.
        const QRectF bounds = attr::latexImageBoundsIn(attributes).value_or(QRectF(QPointF(0, 0), picture->size()));
        runs.push_back({run, picture, bounds, attr::latexIsBlockIn(attributes), attr::latexBlockOffsetYIn(attributes)});
      });
  return runs;
}

}  // namespace

// Inline pictures hang from the baseline point of the run's first character, while block pictures
// take that point's x and get their y from the line rectangles. The result is in the coordinates
// of `origin`, and there is none when the character has no point.
std::optional<QRectF> MarkdownTextLayoutFragment::pictureRect(platform::Range run, const QRectF& bounds, bool block,
                                                              std::optional<double> offset, QPointF origin) const {
  const auto point = characterPoint(run.location, origin);
  if (!point) return std::nullopt;
  const QPointF pt = point->point;
  // A positive bounds y lowers the picture: with the baseline at 100, y 4 and height 20, it spans
  // 84 to 104.
  if (!block) return QRectF(pt.x(), pt.y() + bounds.y() - bounds.height(), bounds.width(), bounds.height());

  const qsizetype rel = run.location - rangeInElement().location;
  // An empty run would give an index before its start, so the last index is held at `rel`.
  const qsizetype last = std::max(rel + run.length - 1, rel);
  const QRectF fallback(pt.x(), pt.y() - point->lineHeight, 0, point->lineHeight);
  const QRectF first = lineRect(rel, origin).value_or(fallback);
  const QRectF lastLine = lineRect(last, origin).value_or(first);
  // With an offset, y counts from one first-line height above the last line's bottom; for a single
  // line from 100 to 140, offset 5 gives 105. Without one the picture is centred on the first
  // line, so a height of 30 there also gives 105.
  const qreal y =
      offset ? *offset + lastLine.bottom() - first.height() : first.top() + (first.height() - bounds.height()) * 0.5;
  return QRectF(pt.x(), y, bounds.width(), bounds.height());
}

// The zero origin makes these rectangles relative to the fragment.
std::vector<QRectF> MarkdownTextLayoutFragment::blockImageRects() const {
  std::vector<QRectF> rects;
  const auto range = storageRange();
  if (!range) return rects;
  for (const FragmentPictureRun& run : fragmentPictureRuns(*storage(), *range)) {
    if (!run.block) continue;
    if (const auto rect = pictureRect(run.range, run.bounds, true, run.offset, QPointF(0, 0))) rects.push_back(*rect);
  }
  return rects;
}

std::optional<QRectF> MarkdownTextLayoutFragment::renderedImageRect(qsizetype storageIndex, QSizeF size) const {
  const QPointF origin = layoutFragmentFrame().topLeft();
  const auto point = characterPoint(storageIndex, origin);
  if (!point) return std::nullopt;
  const QRectF fallback(point->point.x(), point->point.y() - point->lineHeight, 0, point->lineHeight);
  // `lineRect` takes an index relative to the element, unlike `characterPoint`, which takes the
  // storage index.
  const QRectF line = lineRect(storageIndex - rangeInElement().location, origin).value_or(fallback);
  return QRectF(point->point.x(), line.top() + (line.height() - size.height()) * 0.5, size.width(), size.height());
}

void MarkdownTextLayoutFragment::drawRenderedImages(QPainter& painter, QPointF point) const {
  const auto range = storageRange();
  if (!range) return;
  for (const FragmentPictureRun& run : fragmentPictureRuns(*storage(), *range)) {
    if (const auto rect = pictureRect(run.range, run.bounds, run.block, run.offset, point))
      run.picture->draw(painter, *rect);
  }
}

}  // namespace nv
