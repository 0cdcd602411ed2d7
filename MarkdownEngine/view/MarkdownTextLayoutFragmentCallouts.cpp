// SPDX-License-Identifier: GPL-3.0-or-later
// Quote bars by depth, callout tints and callout icons.
#include <QPainter>
#include <algorithm>

#include "MarkdownEngine/configuration/MarkdownEditorConfiguration.h"
#include "MarkdownEngine/styling/AttributeKeys.h"
#include "MarkdownEngine/styling/MarkdownASTStyler.h"
#include "MarkdownEngine/view/MarkdownTextLayoutFragment.h"
#include "Platform/text/TextStorage.h"

namespace nv {

using platform::AttrKey;
using platform::Color;
using platform::LineFragment;
using platform::Range;

namespace {

// Bar j of a line starts here from the container's left edge; bars are 3 points wide.
constexpr qreal barOffset = 4.5;
constexpr qreal barStep = 18;
constexpr qreal barWidth = 3;

}  // namespace

qreal MarkdownTextLayoutFragment::calloutPadding() const {
  const auto range = storageRange();
  const MarkdownEditorConfiguration* config = configuration();
  // The first character alone decides for the whole fragment. renderingSurfaceBounds() grows by
  // this same value, so the painted band and the declared surface have to keep using it together.
  if (!range || !config || !callout(range->location)) return 0;
  return std::max<qreal>(0, config->blockquote.calloutPadding);
}

std::pair<qreal, qreal> MarkdownTextLayoutFragment::band(const LineFragment& line, QPointF point, size_t k, size_t n,
                                                         qreal padding, const CalloutEdges& edges) const {
  const QRectF bounds = line.typographicBounds();
  qreal top = bounds.y() + point.y(), height = bounds.height();
  if (padding > 0) {
    // Moving the top up and adding the same amount to the height leaves the bottom where it was. A
    // single line at 20, 18 high, that both opens and closes the callout with padding 6 becomes a
    // band from 14 to 44.
    if (k == 0 && edges.first) {
      top -= padding;
      height += padding;
    }
    if (k + 1 == n && edges.last) height += padding;
  }
  return {top, height};
}

void MarkdownTextLayoutFragment::drawCalloutBackgrounds(QPainter& painter, QPointF point,
                                                        const DrawContext& context) const {
  const auto range = storageRange();
  if (!range || !callout(range->location)) return;
  const qreal padding = calloutPadding();
  const CalloutEdges edges = calloutEdges();
  const auto lines = consideredLines();
  // The tint begins level with the first quote bar and still ends at the container's right edge,
  // because the offset is also taken off the width.
  const qreal x = context.containerLeft + barOffset, width = context.containerWidth - barOffset;
  for (size_t k = 0; k < lines.size(); ++k) {
    // Line ranges count from the fragment's start, so the element's location is added to get a
    // storage index. Each line is looked up by itself, and one whose first character carries no
    // callout gets no tint.
    const auto kind = callout(rangeInElement().location + lines[k]->characterRange().location);
    if (!kind) continue;
    const auto [top, height] = band(*lines[k], point, k, lines.size(), padding, edges);
    painter.fillRect(QRectF(x, top, width, height), resolved(theme().color(*kind).withAlphaComponent(0.08)));
  }
}

void MarkdownTextLayoutFragment::drawQuoteBars(QPainter& painter, QPointF point, const DrawContext& context) const {
  const auto range = storageRange();
  if (!range) return;
  const platform::TextStorage& text = *storage();
  bool quoted = false;
  // A first scan looks for one usable level and stops there, so paragraphs outside quotes leave
  // before any line is examined.
  text.enumerateAttribute(attr::blockquoteLevel(), *range, {}, [&](const QVariant* value, Range, bool& stop) {
    if (value && attr::blockquoteLevelIn({{attr::blockquoteLevel(), *value}})) quoted = stop = true;
  });
  if (!quoted) return;

  const qreal padding = calloutPadding();
  const CalloutEdges edges = calloutEdges();
  const auto lines = consideredLines();
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  for (size_t k = 0; k < lines.size(); ++k) {
    const qsizetype index = rangeInElement().location + lines[k]->characterRange().location;
    // The level is read at each line's first character, so the number of bars can change from line
    // to line within one fragment.
    const auto level = attr::blockquoteLevelIn(text.attributesAt(index));
    if (!level) continue;
    const auto kind = callout(index);
    const QColor color = kind ? resolved(theme().color(*kind)) : resolved(theme().mutedText.withAlphaComponent(0.5));
    // Callout bars use the same padded band as the tint and so end level with it. Plain quotes
    // pass a padding of 0 and cover just the line's own height.
    const auto [top, height] = band(*lines[k], point, k, lines.size(), kind ? padding : 0, edges);
    for (int j = 0; j < *level; ++j)
      painter.fillRect(QRectF(context.containerLeft + barOffset + barStep * j, top, barWidth, height), color);
  }
  painter.restore();
}

qreal MarkdownTextLayoutFragment::calloutIconPointSize(qsizetype index) const {
  const platform::TextStorage* text = storage();
  // Empty text must leave here: the clamp below would get an upper bound of -1 under a lower bound
  // of 0, which std::clamp does not allow.
  if (!text || text->length() == 0) return 15.2;
  const auto font = text->attributeValue<QFont>(AttrKey::font, std::clamp<qsizetype>(index + 2, 0, text->length() - 1));
  // A font sized in pixels reports a point size of -1 and so takes the fallback. A 16 point font
  // gives 15.2, the same as the fallback.
  return font && font->pointSizeF() > 0 ? font->pointSizeF() * 0.95 : 15.2;
}

void MarkdownTextLayoutFragment::drawCalloutIcons(QPainter& painter, QPointF point) const {
  const auto range = storageRange();
  if (!range) return;
  const platform::TextStorage& text = *storage();
  text.enumerateAttribute(attr::calloutIcon(), *range, {}, [&](const QVariant* value, Range run, bool&) {
    const auto kind = value ? attr::calloutIconIn({{attr::calloutIcon(), *value}}) : std::nullopt;
    if (!kind) return;
    const auto at = characterPoint(run.location, point);
    // A marker whose position can't be found is skipped, and the remaining runs are still drawn.
    if (!at) return;
    QFont symbolFont;
    symbolFont.setPointSizeF(calloutIconPointSize(run.location));
    // The theme colour is resolved before the symbol is made, so the picture carries the colour of
    // the appearance being drawn.
    const platform::PictureRef icon = MarkdownASTStyler::symbolImage(
        callout::symbolName(*kind), Color::fromQColor(resolved(theme().color(*kind))), symbolFont);
    if (!icon) return;
    // With the baseline at 50, an icon 20 high spans 34 to 54, so a fifth of it hangs below the
    // baseline.
    const QSizeF size = icon->size();
    // The icon's top sits 0.8 of its height above the baseline.
    icon->draw(painter, QRectF(at->point.x(), at->point.y() - 0.8 * size.height(), size.width(), size.height()));
  });
}

}  // namespace nv
