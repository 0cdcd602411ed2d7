// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One line of a laid-out paragraph. Character indices are in the paragraph
// (the element); the last line's range holds the terminator, the extra line
// after a final terminator has an empty range at the paragraph's end.
#include <QPointF>
#include <QRectF>
#include <QTextLine>
#include <memory>

#include "Platform/layout/ParagraphTypesetter.h"

namespace nv::platform {

class LineFragment {
 public:
  LineFragment() = default;
  LineFragment(std::shared_ptr<const TypesetParagraph> paragraph, int index)
      : paragraph_(std::move(paragraph)), index_(index) {}

  Range characterRange() const { return line().characterRange; }
  // In fragment coordinates: x where the glyphs start, the natural width,
  // y and height of the line box.
  QRectF typographicBounds() const { return line().typographicBounds; }
  // The glyphs' origin in line coordinates: x 0, y the baseline.
  QPointF glyphOrigin() const { return QPointF(0, line().baseline - line().typographicBounds.y()); }
  // x relative to the typographic origin and y of the baseline, for the caret
  // before the character at `index`; a terminator index answers the end of
  // the glyphs.
  QPointF locationForCharacterAtIndex(qsizetype index) const;
  // The caret index nearest to `point` (line coordinates), inside this line's
  // range, before its terminator and never inside a run that takes no room.
  qsizetype characterIndexForPoint(QPointF point) const;
  const AttributedString& attributedString() const { return paragraph_->text; }
  bool isExtraLine() const { return line().layoutLine < 0; }

  // The Qt line behind it (invalid for the extra line), for drawing; its
  // character indices are in the paragraph's piece that holds it.
  QTextLine textLine() const;
  const TypesetParagraph& paragraph() const { return *paragraph_; }

  friend bool operator==(const LineFragment& a, const LineFragment& b) {
    return a.paragraph_ == b.paragraph_ && a.index_ == b.index_;
  }

 private:
  const TypesetLine& line() const { return paragraph_->lines[size_t(index_)]; }
  std::shared_ptr<const TypesetParagraph> paragraph_;
  int index_ = 0;
};

}  // namespace nv::platform
