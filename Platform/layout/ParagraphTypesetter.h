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
// A paragraph longer than a Qt layout can break in a few milliseconds is
// laid out in pieces cut after a space, each on its own QTextLayout: a
// piece's last line ends where the next piece starts. Typesetting it again
// after an edit lays out only the pieces the edit touched; the others keep
// their lines and move.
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
  int layoutLine = -1;  // index of the QTextLine in its piece; -1 for the extra line
  int piece = 0;        // the piece whose layout holds the line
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

// An earlier layout of the same paragraph and the stretch that changed
// since (in the new text): the pieces outside it are kept.
struct TypesetReuse {
  std::shared_ptr<const TypesetParagraph> previous;
  Range changed;
  qsizetype delta = 0;  // the new length less the earlier one
};

namespace paragraphtypesetter {
// Contents longer than this are laid out in pieces of about `pieceLength`.
inline constexpr qsizetype piecesFrom = 16384;
inline constexpr qsizetype pieceLength = 8192;
// Lays out `paragraph` with `options`.
std::shared_ptr<const TypesetParagraph> typeset(const AttributedString& paragraph, const TypesetOptions& options,
                                                const TypesetReuse& reuse = {});
}  // namespace paragraphtypesetter

// The lines of one piece as Qt broke them, before they are placed: all that
// placing needs, so that a piece an edit did not touch is not laid out again.
struct PieceLine {
  qsizetype start = 0, length = 0;  // in the piece
  qreal x = 0;                      // the line's left edge
  qreal naturalX = 0, naturalWidth = 0, naturalHeight = 0;
  qreal qtAscent = 0;                          // Qt's ascent, to place the QTextLine
  qreal ascent = 0, descent = 0, leading = 0;  // of its glyphs and attachments; 0 for an empty line
};

struct TypesetPiece {
  qsizetype start = 0, length = 0;  // contents only, in the paragraph
  int firstLine = 0;
  std::shared_ptr<const std::vector<PieceLine>> lines;
  Range range() const { return Range(start, length); }
};
// A typeset paragraph keeps its lines' geometry. The Qt layout behind them
// (needed to draw and to hit-test) is made on demand from the text and the
// options; only the most recently made ones are kept, the others are freed
// and made again when asked.
struct TypesetParagraph : std::enable_shared_from_this<TypesetParagraph> {
  AttributedString text;             // the paragraph, terminator included
  qsizetype contentsLength = 0;      // without the terminator
  std::vector<TypesetLine> lines;    // the extra line last, when there is one
  std::vector<TypesetPiece> pieces;  // one for any paragraph up to piecesFrom
  std::vector<TypesetAttachment> attachments;
  qreal height = 0;    // spacing and the extra line included
  QRectF glyphBounds;  // union of the lines' glyph boxes
  TypesetOptions options;

  // The contents of `piece` on a QTextLayout, lines positioned; its
  // character indices are in the piece.
  const QTextLayout& layout(int piece = 0) const;
  bool holdsLayout(int piece = 0) const { return size_t(piece) < layouts_.size() && layouts_[size_t(piece)].layout; }
  // Frees the piece's layout if it is still the one made at `stamp`.
  void releaseLayoutMadeAt(int piece, quint64 stamp) const;
  // The pieces whose lines reach into [top, bottom) (paragraph y).
  std::pair<int, int> piecesBetween(qreal top, qreal bottom) const;
  // The lines (first, end) whose boxes, widened by a margin for glyphs
  // that overflow them, reach into [top, bottom).
  std::pair<size_t, size_t> linesBetween(qreal top, qreal bottom) const;

  bool hasExtraLine() const { return !lines.empty() && lines.back().layoutLine < 0; }
  // Paragraph x of the caret before `index` on `line` (clamped to the line).
  qreal xForIndex(const TypesetLine& line, qsizetype index) const;

 private:
  friend std::shared_ptr<const TypesetParagraph> paragraphtypesetter::typeset(const AttributedString&,
                                                                              const TypesetOptions&,
                                                                              const TypesetReuse&);
  struct Held {
    std::unique_ptr<QTextLayout> layout;
    quint64 stamp = 0;
  };
  // Places the lines of `piece` on its layout.
  void position(int piece, QTextLayout& layout) const;
  void hold(int piece, std::unique_ptr<QTextLayout> layout) const;
  mutable std::vector<Held> layouts_;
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
