// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The editor's layout fragment: one paragraph laid out by the platform and
// painted with the decorations the styling attributes ask for — code panels,
// highlight and inline-code boxes and callout tints behind the glyphs; task
// boxes, bullets, list numbers, thematic breaks, quote bars and callout icons
// above them.
//
// Every pass reads the text storage, the view and its configuration anew at
// each draw; a view that is not the editor's draws with the default theme and
// the plain highlighter's code colour. Only the per-line ink cache outlives a
// draw, and it is dropped with the lines it measured.
#include <QFont>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "MarkdownEngine/syntax/theme/MarkdownCallout.h"
#include "Platform/graphics/Color.h"
#include "Platform/layout/LayoutFragment.h"

namespace nv {

struct MarkdownEditorConfiguration;
struct MarkdownEditorTheme;

namespace platform {
class TextStorage;
class TextView;
}  // namespace platform

class MarkdownTextLayoutFragment : public platform::LayoutFragment {
 public:
  // A rectangle to fill and its colour.
  struct Background {
    QRectF rect;
    QColor color;
    friend bool operator==(const Background&, const Background&) = default;
  };
  // Whether the fragment opens and closes the callout it belongs to.
  struct CalloutEdges {
    bool first = true;
    bool last = true;
    friend bool operator==(const CalloutEdges&, const CalloutEdges&) = default;
  };
  // The caret position before a character: x, the baseline's y, and the height of its line.
  struct CharacterPoint {
    QPointF point;
    qreal lineHeight = 0;
  };
  // What a thematic break line draws: a rule (no mark) filling `rect`, or
  // `mark` in `font` drawn with its line box's top-left at `drawOrigin`,
  // `rect` being its ink (or, without ink, its text box).
  struct ThematicBreakDecoration {
    QRectF rect;
    std::optional<QString> mark;
    QFont font;
    QPointF drawOrigin;
    friend bool operator==(const ThematicBreakDecoration&, const ThematicBreakDecoration&) = default;
  };

  MarkdownTextLayoutFragment(platform::TextElement element, platform::LayoutManager* manager);
  ~MarkdownTextLayoutFragment() override;

  void draw(QPainter& painter, QPointF point) override;
  // The platform's surface, across the container for code, breaks, quotes
  // and task lines, grown by a callout's padding, and united with block
  // pictures and highlight boxes.
  QRectF renderingSurfaceBounds() const override;

  // --- What the passes share
  // The paragraph's range in the text storage; nothing without a storage or
  // for an empty range (the empty paragraph after a final line break).
  std::optional<platform::Range> storageRange() const;
  // The callout kind at a storage index, if the characters there carry one.
  std::optional<MarkdownCallout> callout(qsizetype index) const;
  // first: no callout on the line before the fragment (or it starts the
  // text); last: no callout on the character after it.
  CalloutEdges calloutEdges() const;
  // The highlighter's code background, within 0.03 in red, green and blue
  // for the layout's appearance; alpha is not compared.
  bool matchesCodeBackground(const platform::Color& color) const;
  // The background colour at the fragment's first character is the code background.
  bool isCodeBlockParagraph() const;
  bool hasCodeBackground(qsizetype index, const platform::AttributedString& text) const;
  std::optional<CharacterPoint> characterPoint(qsizetype storageIndex, QPointF origin) const;
  // The line holding a fragment-relative index, at `origin`.
  std::optional<QRectF> lineRect(qsizetype index, QPointF origin) const;
  // The view's selected ranges that are not empty, in its order.
  QList<platform::Range> selectedNonEmptyRanges() const;

  // --- Geometry of the background passes
  // Highlight boxes: the run's glyph ink on each line with 2 points around.
  std::vector<Background> blockBackgroundRects(QPointF origin) const;
  // Inline-code boxes: the code characters across, the middle of the line up and down.
  std::vector<Background> inlineCodeRects(QPointF origin) const;
  // The ink of a line's visible glyphs, relative to its start on the
  // baseline (y downwards); empty when nothing draws. Cached per line.
  QRectF inkBounds(const platform::LineFragment& line) const;
  // The point size of a callout icon whose marker is at `index`: a little
  // below the font of the kind word two characters on (the text's last
  // character at its end), 15.2 without a font.
  qreal calloutIconPointSize(qsizetype index) const;

  // --- Geometry of the foreground passes
  // The task box for the checkbox source at a storage index: a square of
  // taskCheckboxSide ending 2 points left of the source, centred on the
  // font's ascent-to-descent span, its origin snapped to device pixels.
  std::optional<QRectF> taskCheckboxRect(qsizetype storageIndex, QPointF origin) const;
  // One per line carrying "ThematicBreak", in line order.
  std::vector<ThematicBreakDecoration> thematicBreakDecorations(QPointF origin) const;

  // --- Rendered pictures
  // Where a picture of the run at storage range `run` sits: inline on the
  // baseline, its bottom `bounds.y` below it; a block one `offset` below its
  // line's top, or centred on its line without an offset.
  std::optional<QRectF> pictureRect(platform::Range run, const QRectF& bounds, bool block, std::optional<double> offset,
                                    QPointF origin) const;
  // The block pictures' rectangles in the fragment's own coordinates;
  // overlay-drawn pictures excluded.
  std::vector<QRectF> blockImageRects() const;
  // A picture of `size` centred on the line of a storage index, in
  // container coordinates; nothing when no line holds the index.
  std::optional<QRectF> renderedImageRect(qsizetype storageIndex, QSizeF size) const;

  // --- Focus, selection and composition
  // Focus mode draws every paragraph but the selection's at reduced opacity.
  bool isDimmedByFocusMode() const;
  // The selection's segments on this fragment at `point`, kept clear of
  // backgrounds; empty while the view shows the selection with its own highlight.
  QList<QRectF> selectionRects(QPointF point) const;
  // `surface` minus `holes`, as rectangles that do not overlap.
  static QList<QRectF> surfacePieces(const QRectF& surface, const QList<QRectF>& holes);
  static void clipExcludingSelection(QPainter& painter, const QRectF& surface, const QList<QRectF>& holes);
  // Whether a composition inside a table drawn as a picture hides the source glyphs.
  bool suppressesTextDrawing() const;

  // A rectangle with its top and bottom corners rounded apart; radii are
  // clamped to half the width and height.
  static QPainterPath roundedPath(const QRectF& rect, qreal topRadius, qreal bottomRadius);

 private:
  // What one draw reads.
  struct DrawContext {
    qreal containerLeft = 0;
    qreal containerWidth = 0;
  };
  DrawContext drawContext(QPointF point) const;

  const platform::TextStorage* storage() const;
  platform::TextView* textView() const;
  // The editor's configuration; null for another view.
  const MarkdownEditorConfiguration* configuration() const;
  const MarkdownEditorTheme& theme() const;
  // The editor's base font, else the view's font, else the system font.
  QFont fontInUse() const;
  QColor resolved(const platform::Color& color) const;
  // Lines with characters whose storage index lies inside the text.
  std::vector<const platform::LineFragment*> consideredLines() const;
  // The padding above a callout's first line and below its last: 0 unless
  // the fragment is in a callout and the view is the editor's.
  qreal calloutPadding() const;
  // Line k of n's band at `point` (top and height), widened by `padding`
  // where the callout starts or ends.
  std::pair<qreal, qreal> band(const platform::LineFragment& line, QPointF point, size_t k, size_t n, qreal padding,
                               const CalloutEdges& edges) const;
  // Fragment-relative x of the start and end of `part` on `line`; x0 < x1 or nothing.
  std::optional<std::pair<qreal, qreal>> runSpan(const platform::LineFragment& line, platform::Range part) const;
  // Every line a run of `key` with a colour value crosses, with the run's colour and its span there.
  using RunLineVisitor =
      std::function<void(const QColor& color, const platform::LineFragment& line, qreal x0, qreal x1)>;
  void forEachRunOnEachLine(platform::AttrKey key, const RunLineVisitor& visit) const;

  // Passes, in drawing order.
  void drawCodeBlockBackground(QPainter& painter, QPointF point, const DrawContext& context) const;
  void drawBlockBackgrounds(QPainter& painter, QPointF point) const;
  void drawInlineCodeBackgrounds(QPainter& painter, QPointF point) const;
  void drawCalloutBackgrounds(QPainter& painter, QPointF point, const DrawContext& context) const;
  void drawQuoteBars(QPainter& painter, QPointF point, const DrawContext& context) const;
  void drawTaskCheckboxes(QPainter& painter, QPointF point) const;
  void drawBulletMarkers(QPainter& painter, QPointF point) const;
  void drawOrderedMarkers(QPainter& painter, QPointF point) const;
  void drawThematicBreaks(QPainter& painter, QPointF point) const;
  void drawCalloutIcons(QPainter& painter, QPointF point) const;
  void drawRenderedImages(QPainter& painter, QPointF point) const;

  mutable std::vector<std::pair<platform::LineFragment, QRectF>> lineInk_;
};

}  // namespace nv
