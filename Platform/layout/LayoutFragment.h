// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The layout of one paragraph: its frame in the container (x 0, the
// container's width, the paragraph's height with its spacing and the extra
// line) and its lines. Subclasses (made by the layout manager's delegate)
// draw around drawGlyphs and widen renderingSurfaceBounds.
//
// A fragment is "layout available" once its paragraph is laid out; the
// placeholders an enumeration without layout yields stay in state none, with
// no lines and an empty frame.
#include <QList>
#include <QPointF>
#include <QRectF>
#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/layout/LineFragment.h"
#include "Platform/layout/TextElement.h"

class QPainter;

namespace nv::platform {

class LayoutManager;

class LayoutFragment {
 public:
  enum class State { none, layoutAvailable };

  LayoutFragment(TextElement element, LayoutManager* manager);
  virtual ~LayoutFragment();
  LayoutFragment(const LayoutFragment&) = delete;
  LayoutFragment& operator=(const LayoutFragment&) = delete;

  const TextElement& textElement() const { return element_; }
  // The paragraph with its terminator, in document offsets.
  Range rangeInElement() const { return element_.elementRange; }
  LayoutManager* layoutManager() const { return manager_; }
  State state() const { return typeset_ ? State::layoutAvailable : State::none; }
  QRectF layoutFragmentFrame() const { return frame_; }
  // Made when first asked: a long line has tens of thousands, and each key
  // lays its paragraph out again.
  const std::vector<LineFragment>& textLineFragments() const;

  // Font, colour and paragraph style of the extra line after a final
  // terminator; empty: the terminator's attributes. Read at layout.
  const AttributeDict& extraLineFragmentAttributes() const { return extraLineAttributes_; }
  void setExtraLineFragmentAttributes(AttributeDict attributes) { extraLineAttributes_ = std::move(attributes); }

  // The area drawing may touch, in fragment coordinates: by default the
  // frame's size united with the lines' glyph boxes.
  virtual QRectF renderingSurfaceBounds() const;
  // Draws the fragment with its frame's origin at `point`; by default just
  // drawGlyphs.
  virtual void draw(QPainter& painter, QPointF point);
  // The text: background-colour runs (outside `excludeRects`, given in the
  // painter's coordinates), rendering-attribute backgrounds, glyphs with
  // their colours and underlines, rendering attributes, strikethroughs.
  void drawGlyphs(QPainter& painter, QPointF point, const QList<QRectF>& excludeRects = {});

  // The typeset paragraph (null while not laid out).
  const TypesetParagraph* typesetParagraph() const { return typeset_.get(); }

 private:
  friend class LayoutManager;
  void setLayout(std::shared_ptr<const TypesetParagraph> typeset);
  void setOrigin(qreal y) { frame_.moveTop(y); }
  void shiftRange(qsizetype delta) { element_.elementRange = element_.elementRange.shifted(delta); }
  void setWidth(qreal width) { frame_.setWidth(width); }
  // Rectangles (fragment coordinates) covering `local` on each line of
  // [firstLine, endLine).
  std::vector<QRectF> rangeRects(Range local, size_t firstLine = 0, size_t endLine = SIZE_MAX) const;

  TextElement element_;
  LayoutManager* manager_;
  AttributeDict extraLineAttributes_;
  std::shared_ptr<const TypesetParagraph> typeset_;
  mutable std::vector<LineFragment> lines_;
  mutable bool linesMade_ = false;
  QRectF frame_;
};

}  // namespace nv::platform
