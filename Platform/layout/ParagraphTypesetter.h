// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Lays out one paragraph on a QTextLayout and places its lines by the
// paragraph style's rules:
// - a line's natural height is its largest ascent plus its largest descent
//   (plus leading when the font's leading is used); the terminator's font
//   takes part in the last line, and a line with no characters uses it;
// - then × lineHeightMultiple, raised to minimumLineHeight and lowered to
//   maximumLineHeight (each when > 0);
// - the baseline sits at line top + line height − descent, so extra room
//   goes above the glyphs and a low maximum lets them overflow upwards;
// - lineSpacing between lines, paragraphSpacingBefore above the first line
//   and paragraphSpacing below the last, all inside the paragraph's height;
// - runs marked zeroAdvance are set in a 0.1 pt copy of their font, which
//   has no advance and no height, and drawn in no colour; a kern is letter
//   spacing added once per character; an attachment character reserves its
//   bounds' width and raises its line to fit its bounds.
// Works on any thread once a QGuiApplication exists.
#include <QFont>
#include <QRectF>
#include <QTextCharFormat>
#include <QTextLayout>
#include <memory>
#include <vector>

#include "Platform/graphics/Color.h"
#include "Platform/text/AttributedString.h"
#include "Platform/text/ParagraphStyle.h"
#include "Platform/text/TextAttachment.h"

namespace nv::platform {

struct TypesetLine {
  Range characterRange;      // in the paragraph; the last line holds the terminator
  QRectF typographicBounds;  // paragraph coordinates; height = line height
  qreal baseline = 0;        // paragraph y of the baseline
  qreal descent = 0;
  int layoutLine = -1;  // index of the QTextLine; -1 for the extra line
  friend bool operator==(const TypesetLine&, const TypesetLine&) = default;
};

struct TypesetAttachment {
  qsizetype index = 0;  // in the paragraph
  TextAttachmentRef attachment;
  friend bool operator==(const TypesetAttachment&, const TypesetAttachment&) = default;
};

struct TypesetOptions {
  qreal width = 10'000'000.0;  // the container's width
  qreal padding = 0;           // kept free at both ends of every line
  bool usesFontLeading = true;
  bool extraLine = false;             // the paragraph is the last and ends with a terminator
  AttributeDict extraLineAttributes;  // empty: the terminator's attributes
  Appearance appearance = Appearance::light;
  friend bool operator==(const TypesetOptions&, const TypesetOptions&) = default;
};

struct TypesetParagraph;
namespace paragraphtypesetter {
// Lays out `paragraph` with `options`.
std::shared_ptr<const TypesetParagraph> typeset(const AttributedString& paragraph, const TypesetOptions& options);
}  // namespace paragraphtypesetter

// A typeset paragraph keeps its lines' geometry. The Qt layout behind them
// (needed to draw and to hit-test) is made on demand from the text and the
// options; only the most recently made ones are kept, the others are freed
// and made again when asked.
struct TypesetParagraph : std::enable_shared_from_this<TypesetParagraph> {
  AttributedString text;           // the paragraph, terminator included
  qsizetype contentsLength = 0;    // without the terminator
  std::vector<TypesetLine> lines;  // the extra line last, when there is one
  std::vector<TypesetAttachment> attachments;
  qreal height = 0;    // spacing and the extra line included
  QRectF glyphBounds;  // union of the lines' glyph boxes
  TypesetOptions options;

  // The contents on a QTextLayout, lines positioned.
  const QTextLayout& layout() const;
  bool holdsLayout() const { return layout_ != nullptr; }
  // Frees the layout if it is still the one made at `stamp`.
  void releaseLayoutMadeAt(quint64 stamp) const;

  bool hasExtraLine() const { return !lines.empty() && lines.back().layoutLine < 0; }
  // Paragraph x of the caret before `index` on `line` (clamped to the line).
  qreal xForIndex(const TypesetLine& line, qsizetype index) const;

 private:
  friend std::shared_ptr<const TypesetParagraph> paragraphtypesetter::typeset(const AttributedString&,
                                                                              const TypesetOptions&);
  mutable std::unique_ptr<QTextLayout> layout_;
  mutable quint64 layoutStamp_ = 0;
};

namespace paragraphtypesetter {

// The font of these attributes (the default font when there is none).
QFont fontOf(const AttributeDict& attributes);
// The copy of `font` that takes no room: 0.1 pt.
QFont markerFont(const QFont& font);
ParagraphStyle paragraphStyleOf(const AttributeDict& attributes);
// The character format a run with these attributes is laid out with.
QTextCharFormat charFormat(const AttributeDict& attributes, Appearance appearance);

}  // namespace paragraphtypesetter

}  // namespace nv::platform
