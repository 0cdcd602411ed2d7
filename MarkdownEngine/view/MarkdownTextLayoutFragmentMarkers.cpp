// SPDX-License-Identifier: GPL-3.0-or-later
// Task boxes, bullets and display numbers of list items, and the rules or
// marks of thematic breaks, drawn over their hidden source.
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "MarkdownEngine/configuration/MarkdownEditorConfiguration.h"
#include "MarkdownEngine/styling/AttributeKeys.h"
#include "MarkdownEngine/styling/BaseStyle.h"
#include "MarkdownEngine/styling/MarkdownASTStyler.h"
#include "MarkdownEngine/styling/TaskCheckbox.h"
#include "MarkdownEngine/view/MarkdownTextLayoutFragment.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/layout/TextMeasure.h"
#include "Platform/text/TextStorage.h"

namespace nv {

using platform::AttrKey;
using platform::Color;
using platform::LineFragment;
using platform::Range;

namespace {

qreal ascentOf(const QFont& font) { return std::max<qreal>(QFontMetricsF(font).ascent(), 0); }
qreal descentOf(const QFont& font) { return std::max<qreal>(QFontMetricsF(font).descent(), 0); }

// Device pixels per point of the window showing `view`, else of the main screen, else 2.
qreal pixelRatio(const QWidget* view) {
  if (view) {
    if (const QWidget* top = view->window(); top && top->windowHandle()) return top->windowHandle()->devicePixelRatio();
  }
  if (const QScreen* screen = QGuiApplication::primaryScreen()) return screen->devicePixelRatio();
  return 2;
}

// Rounds to the nearest device pixel: 10.3 at scale 2 becomes 20.6, then 21, then 10.5.
qreal snapped(qreal value, qreal scale) { return std::round(value * scale) / scale; }

// `font` at `scale` times its size, in points or pixels as it is sized; itself when that size is not positive.
QFont scaled(const QFont& font, qreal scale) {
  // Qt reports -1 for the unit a font is not sized in, which selects the branch. Pixel sizes are
  // whole numbers, so 15 pixels at 1.5 gives 22.5 and is rounded to 23. If the scaled size would
  // not be positive, the copy is returned unchanged.
  QFont result = font;
  if (font.pointSizeF() > 0 && font.pointSizeF() * scale > 0)
    result.setPointSizeF(font.pointSizeF() * scale);
  else if (font.pixelSize() > 0 && qRound(font.pixelSize() * scale) > 0)
    result.setPixelSize(qRound(font.pixelSize() * scale));
  return result;
}

}  // namespace

QFont MarkdownTextLayoutFragment::fontInUse() const {
  if (const auto* editor = qobject_cast<const NativeTextView*>(textView())) return editor->baseFont;
  if (const platform::TextView* view = textView()) return view->textFont();
  return platform::TextView::defaultTextFont();
}

// --- List markers

std::optional<QRectF> MarkdownTextLayoutFragment::taskCheckboxRect(qsizetype storageIndex, QPointF origin) const {
  const auto at = characterPoint(storageIndex, origin);
  if (!at) return std::nullopt;
  const auto* editor = qobject_cast<const NativeTextView*>(textView());
  // A view that is not the editor's gets the default text font here, not its own font as in
  // fontInUse().
  const QFont font = editor ? editor->baseFont : platform::TextView::defaultTextFont();
  const qreal side = taskCheckboxSide(font);
  const qreal scale = pixelRatio(textView());
  const qreal x = at->point.x() - side - 2;
  // Half of descent minus ascent leads from the baseline to the middle of the glyph span. With the
  // baseline at 100, ascent 12, descent 4 and side 14, the box runs from 89 to 103, and both
  // middles lie at 96.
  const qreal y = at->point.y() + (descentOf(font) - ascentOf(font)) * 0.5 - side * 0.5;
  // The origin alone is snapped. The side stays as computed, so boxes of one font have the same
  // size wherever they fall.
  return QRectF(snapped(x, scale), snapped(y, scale), side, side);
}

void MarkdownTextLayoutFragment::drawTaskCheckboxes(QPainter& painter, QPointF point) const {
  const auto range = storageRange();
  if (!range) return;
  const MarkdownEditorConfiguration* config = configuration();
  const MarkdownEditorConfiguration& settings = config ? *config : MarkdownEditorConfiguration::defaults();
  storage()->enumerateAttribute(attr::taskCheckbox(), *range, {}, [&](const QVariant* value, Range run, bool&) {
    if (!value || !value->isValid()) return;
    // Any value other than a boolean true counts as not done, so a valid value of another type
    // draws the unchecked box.
    const bool done = value->metaType() == QMetaType::fromType<bool>() && value->toBool();
    const auto box = taskCheckboxRect(run.location, point);
    if (!box || box->isEmpty()) return;
    const qreal inset = std::max<qreal>(box->width() * 0.01, 0);
    const QRectF target = box->adjusted(inset, inset, -inset, -inset);

    const Color tint = Color::fromQColor(resolved(done ? settings.theme.bodyText : settings.theme.mutedText));
    QFont symbolFont;
    // Qt refuses point sizes of zero or less, so a tiny box still asks for a size just above zero.
    symbolFont.setPointSizeF(std::max<qreal>(target.height(), 0.01));
    const QString name = done ? settings.taskCheckbox.checkedSymbolName : settings.taskCheckbox.uncheckedSymbolName;
    platform::PictureRef symbol = MarkdownASTStyler::symbolImage(name, tint, symbolFont);
    // A configured symbol name that yields no picture falls back to the built-in square of the
    // same state. If that fails too, the box is left undrawn.
    if (!symbol) symbol = MarkdownASTStyler::symbolImage(done ? u"checkmark.square.fill" : u"square", tint, symbolFont);
    if (symbol) symbol->draw(painter, target);
  });
}

void MarkdownTextLayoutFragment::drawBulletMarkers(QPainter& painter, QPointF point) const {
  const auto range = storageRange();
  if (!range) return;
  // The selection is read once, before the runs are walked, so all markers in this pass are judged
  // against the same ranges.
  const QList<Range> selected = selectedNonEmptyRanges();
  const platform::TextStorage& text = *storage();
  const QColor color = resolved(theme().mutedText);
  text.enumerateAttribute(attr::bulletListMarker(), *range, {}, [&](const QVariant* value, Range run, bool&) {
    if (!value || !attr::bulletListMarkerIn({{attr::bulletListMarker(), *value}})) return;
    const auto at = characterPoint(run.location, point);
    if (!at) return;
    QFont font = platform::TextView::defaultTextFont();
    // The marker's own font comes first, since the width of the source character and the placing
    // of the bullet both depend on it.
    if (const auto own = text.attributeValue<QFont>(AttrKey::font, run.location))
      font = *own;
    else if (const platform::TextView* view = textView())
      font = view->textFont();
    const QString source = text.string().mid(run.location, run.length);
    const bool inSelection =
        std::any_of(selected.begin(), selected.end(), [&](const Range& s) { return s.intersects(run); });
    // A marker touched by a selection shows its source character instead of the bullet, so
    // selected text reads as it is stored.
    const QString shown = inSelection ? source : QStringLiteral("•");
    const qreal sourceWidth = platform::textmeasure::advance(source, font);
    const qreal shownWidth = platform::textmeasure::advance(shown, font);
    // The bullet is centred in the width of the character it stands for: source 10 wide and bullet
    // 6 moves it right by 2. A bullet wider than its source starts at the source's left edge,
    // never before it.
    const qreal x = at->point.x() + std::max<qreal>((sourceWidth - shownWidth) * 0.5, 0);
    platform::textmeasure::drawString(painter, QPointF(x, at->point.y() - QFontMetricsF(font).ascent()), shown, font,
                                      color);
  });
}

void MarkdownTextLayoutFragment::drawOrderedMarkers(QPainter& painter, QPointF point) const {
  const auto range = storageRange();
  if (!range) return;
  // Numbers use one font for the whole fragment rather than the run's own. Unlike bullets, they do
  // not change when selected.
  const QFont font = fontInUse();
  const QColor color = resolved(theme().mutedText);
  storage()->enumerateAttribute(attr::orderedListMarker(), *range, {}, [&](const QVariant* value, Range run, bool&) {
    const auto shown = value ? attr::orderedListMarkerIn({{attr::orderedListMarker(), *value}}) : std::nullopt;
    if (!shown) return;
    const auto at = characterPoint(run.location, point);
    if (!at) return;
    // Drawing starts from the top of the text box, so the ascent is taken off the baseline:
    // baseline 50 and ascent 12 give a top of 38, which puts the number on the line's own
    // baseline.
    platform::textmeasure::drawString(painter, QPointF(at->point.x(), at->point.y() - QFontMetricsF(font).ascent()),
                                      *shown, font, color);
  });
}

// --- Thematic breaks

std::vector<MarkdownTextLayoutFragment::ThematicBreakDecoration> MarkdownTextLayoutFragment::thematicBreakDecorations(
    QPointF origin) const {
  std::vector<ThematicBreakDecoration> decorations;
  const auto range = storageRange();
  if (!range) return decorations;
  const platform::TextStorage& text = *storage();
  const DrawContext context = drawContext(origin);
  const qreal left = context.containerLeft, width = context.containerWidth, centre = left + 0.5 * width;
  const QFont font = fontInUse();

  // The stretches marked as a rule, found once: a long paragraph has many
  // thousands of lines and none of them is one.
  std::vector<Range> marked;
  // The range is cut to the text's present length before the attributes are read.
  text.enumerateAttribute(attr::thematicBreak(), range->intersection(Range(0, text.length())), {},
                          [&](const QVariant* value, Range r, bool&) {
                            if (value && value->toBool()) marked.push_back(r);
                          });
  if (marked.empty()) return decorations;
  for (const LineFragment& line : textLineFragments()) {
    const qsizetype index = range->location + line.characterRange().location;
    // The empty line after a final line break starts at the text's length, where there is no
    // character to read attributes from.
    if (index >= text.length()) continue;
    // Only the line's first character is tested. This cheap check comes before the attribute
    // lookup, which is then done for marked lines alone.
    if (std::none_of(marked.begin(), marked.end(), [&](Range r) { return r.contains(index); })) continue;
    const platform::AttributeDict attributes = text.attributesAt(index);
    if (!attr::thematicBreakIn(attributes)) continue;
    const QRectF bounds = line.typographicBounds();
    const qreal mid = bounds.y() + origin.y() + 0.5 * bounds.height();

    const auto mark = attr::thematicBreakMarkIn(attributes);
    if (!mark) {
      // The rule is 1 point high around the line's middle: a middle at 50 gives 49.5 to 50.5,
      // across the whole container.
      decorations.push_back({QRectF(left, mid - 0.5, width, 1), std::nullopt, font, QPointF(left, mid - 0.5)});
      continue;
    }
    const qreal scale = attr::thematicBreakMarkScaleIn(attributes).value_or(1);
    // At scale 1 the font is passed on untouched, so the decoration compares equal to one that has
    // no scale set.
    const QFont markFont = scale == 1 ? font : scaled(font, scale);
    const QSizeF size(platform::textmeasure::advance(*mark, markFont), naturalLineHeight(markFont));
    const QRectF ink = platform::textmeasure::inkBounds(
        platform::AttributedString(*mark, {{AttrKey::font, QVariant::fromValue(markFont)}}), Range(0, mark->size()));
    const qreal ascent = QFontMetricsF(markFont).ascent();
    ThematicBreakDecoration decoration{{}, *mark, markFont, {}};
    qreal baseline = 0, x0 = 0;
    if (!ink.isNull() && ink.height() > 0) {
      // The glyphs' ink centred on the line's middle (ink y grows downwards).
      baseline = mid - ink.center().y();
      // The ink is centred, not the advance box, because a mark's glyphs may sit high or off to
      // one side. With the centre at 200 and ink from 1 to 21, the text starts at 189 and its ink
      // covers 190 to 210.
      x0 = centre - ink.center().x();
      decoration.rect = QRectF(ink.left() + x0, baseline + ink.top(), ink.width(), ink.height());
    } else {
      // A mark without visible ink is centred by its line box instead, so it still has a rectangle
      // and a drawing origin.
      const qreal top = mid - 0.5 * size.height();
      baseline = top + ascent;
      x0 = left + (width - size.width()) * 0.5;
      decoration.rect = QRectF(x0, top, size.width(), size.height());
    }
    // In both cases the origin is the top of the text box, one ascent above the baseline, as
    // drawString takes it in drawThematicBreaks().
    decoration.drawOrigin = QPointF(x0, baseline - ascent);
    decorations.push_back(decoration);
  }
  return decorations;
}

void MarkdownTextLayoutFragment::drawThematicBreaks(QPainter& painter, QPointF point) const {
  const std::vector<ThematicBreakDecoration> decorations = thematicBreakDecorations(point);
  if (decorations.empty()) return;
  const QColor muted = resolved(theme().mutedText);
  // The rule is fainter than a mark: it uses the same muted colour at 45 percent opacity.
  const QColor rule = resolved(theme().mutedText.withAlphaComponent(0.45));
  for (const ThematicBreakDecoration& decoration : decorations) {
    if (decoration.mark)
      platform::textmeasure::drawString(painter, decoration.drawOrigin, *decoration.mark, decoration.font, muted);
    else
      painter.fillRect(decoration.rect, rule);
  }
}

}  // namespace nv
