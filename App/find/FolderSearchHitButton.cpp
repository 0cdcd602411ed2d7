/*
 * Draws one hit as a button whose height follows its width. `setStyle` builds the coloured snippet
 * and drops what was laid out from the old one. Size questions from layouts go to `lineCount`,
 * which remembers counts by width; painting uses text layouts kept by `layOutDrawnLines` and
 * rebuilt when the width differs from `drawnWidth_`. The match's background is filled by hand
 * beneath the text, because the formats given to the layouts carry only the text colour.
 */
#include "App/find/FolderSearchHitButton.h"

#include <QCoreApplication>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>

#include "App/appearance/WindowStyle.h"
#include "App/find/FolderSearchText.h"
#include "Platform/runtime/EffectiveAppearance.h"

namespace nv {

namespace {

constexpr qreal hitButtonFontPoints = 12;
constexpr int hitButtonMaxLines = 2;
constexpr int hitButtonPadding = 3;

// The snippet's runs from `offset` on, as formats of the text that starts
// there, with their colours as `view` draws them.
QList<QTextLayout::FormatRange> hitButtonFormats(const platform::AttributedString& snippet, qsizetype offset,
                                                 const QWidget* view) {
  const platform::Appearance appearance = platform::EffectiveAppearance::instance().of(view);
  QList<QTextLayout::FormatRange> formats;
  snippet.enumerateAttributes(
      platform::Range(0, snippet.length()), {},
      [&](const platform::AttributeDict& attributes, platform::Range range, bool&) {
        // Clips the run to the text from `offset` on and shifts it to that text's own positions.
        // With offset 40, a run from 30 to 55 becomes start 0, length 15; a run ending at 40 or
        // before is dropped.
        const qsizetype start = std::max(range.location, offset);
        if (range.end() <= start) return;
        QTextLayout::FormatRange format;
        format.start = int(start - offset);
        format.length = int(range.end() - start);
        if (const auto color = attributes.get<platform::Color>(platform::AttrKey::foregroundColor))
          format.format.setForeground(color->resolved(appearance));
        formats.append(format);
      });
  return formats;
}

// The match's highlight inside the snippet, as `view` draws it.
std::optional<std::pair<platform::Range, QColor>> hitButtonHighlight(const platform::AttributedString& snippet,
                                                                     const QWidget* view) {
  std::optional<std::pair<platform::Range, QColor>> highlight;
  snippet.enumerateAttribute(platform::AttrKey::backgroundColor, platform::Range(0, snippet.length()), {},
                             [&](const QVariant* value, platform::Range range, bool& stop) {
                               if (!value || !value->canConvert<platform::Color>()) return;
                               const QColor color = value->value<platform::Color>().resolved(
                                   platform::EffectiveAppearance::instance().of(view));
                               highlight = std::pair{range, color};
                               // The first run with a usable colour is the match; later ones are
                               // not looked at.
                               stop = true;
                             });
  return highlight;
}

}  // namespace

FolderSearchHitButton::FolderSearchHitButton(const WorkspaceSearch::Hit& hit, const WindowStyle& style, QWidget* parent)
    : QAbstractButton(parent), hit_(hit) {
  QFont hitFont = font();
  hitFont.setPointSizeF(hitButtonFontPoints);
  setFont(hitFont);
  setFocusPolicy(Qt::TabFocus);
  setToolTip(QCoreApplication::translate("FolderSearch", "Line %1").arg(QString::number(hit.line + 1)));
  setAccessibleName(hit.preview);
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setStyle(style);
}

void FolderSearchHitButton::setStyle(const WindowStyle& style) {
  snippet_ = hitSnippet(hit_, style);
  measuredLines_.clear();
  // -1 marks the drawn lines as out of date, so the next paint lays them out again.
  drawnWidth_ = -1;
  update();
}

int FolderSearchHitButton::lineCount(int width) const {
  if (const auto known = measuredLines_.constFind(width); known != measuredLines_.constEnd()) return known.value();
  QTextLayout layout(snippet_.string(), font());
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  int lines = 0;
  layout.beginLayout();
  // Stops at the second line, so a long snippet costs no more to measure than two lines.
  while (lines < hitButtonMaxLines) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(std::max(width, 1));
    ++lines;
  }
  layout.endLayout();
  // A resized sidebar passes through many widths.
  if (measuredLines_.size() > 16) measuredLines_.clear();
  // An empty snippet yields no line but counts as one, so the row keeps its height.
  measuredLines_.insert(width, std::max(lines, 1));
  return std::max(lines, 1);
}

int FolderSearchHitButton::heightForWidth(int width) const {
  // Two lines at a spacing of 15 give 2 * 15 + 2 * 3 = 36.
  return lineCount(width) * fontMetrics().lineSpacing() + 2 * hitButtonPadding;
}

QSize FolderSearchHitButton::sizeHint() const {
  // A snippet 500 wide asks for 240 and the height it needs when wrapped there.
  const int width = std::min(fontMetrics().horizontalAdvance(snippet_.string()), 240);
  return {width, heightForWidth(width)};
}

// The zero width lets the sidebar shrink below the text; the height is that of a single line.
QSize FolderSearchHitButton::minimumSizeHint() const { return {0, fontMetrics().lineSpacing() + 2 * hitButtonPadding}; }

void FolderSearchHitButton::changeEvent(QEvent* event) {
  QAbstractButton::changeEvent(event);
  // Wrapping depends on the font but not on colours, so a palette change keeps the counts.
  if (event->type() == QEvent::FontChange) measuredLines_.clear();
  // The runs' colours follow the appearance; the lines follow the font.
  if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange ||
      event->type() == QEvent::StyleChange)
    drawnWidth_ = -1;
}

struct FolderSearchHitButton::DrawnLine {
  std::unique_ptr<QTextLayout> layout;
  qsizetype offset = 0;  // in the snippet
  bool cut = false;      // "…" follows
};

// Defaulted here because destroying `drawnLines_` needs the complete `DrawnLine`, which the header
// only declares.
FolderSearchHitButton::~FolderSearchHitButton() = default;

void FolderSearchHitButton::layOutDrawnLines(qreal width) {
  drawnLines_.clear();
  drawnWidth_ = width;
  const QString& text = snippet_.string();
  const qreal ellipsisWidth = fontMetrics().horizontalAdvance(QStringLiteral("…"));
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  qsizetype offset = 0;
  for (int lineIndex = 0; lineIndex < hitButtonMaxLines && offset < text.size(); ++lineIndex) {
    const QString rest = text.mid(offset);
    // A last line that cannot hold the rest makes room for the ellipsis.
    bool cut = false;
    qreal lineWidth = width;
    if (lineIndex == hitButtonMaxLines - 1) {
      QTextLayout probe(rest, font());
      probe.setTextOption(option);
      probe.beginLayout();
      QTextLine whole = probe.createLine();
      whole.setLineWidth(width);
      // The probe lays out one line at full width; if it holds fewer characters than remain, the
      // text goes on. At width 200 with an ellipsis 10 wide, the real line is then laid out at
      // 190.
      cut = whole.textLength() < rest.size();
      probe.endLayout();
      if (cut) lineWidth = std::max<qreal>(width - ellipsisWidth, 1);
    }
    // Each line has a layout of its own over the remaining text, so its positions start at 0 and
    // `offset` leads back to the snippet.
    auto layout = std::make_unique<QTextLayout>(rest, font());
    layout->setTextOption(option);
    layout->setFormats(hitButtonFormats(snippet_, offset, this));
    layout->beginLayout();
    QTextLine line = layout->createLine();
    line.setLineWidth(lineWidth);
    line.setPosition(QPointF(0, 0));
    layout->endLayout();
    const qsizetype length = line.textLength();
    drawnLines_.push_back({std::move(layout), offset, cut});
    // Moves on by at least one character, so the loop advances even past an empty line.
    offset += std::max<qsizetype>(length, 1);
  }
}

void FolderSearchHitButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QString& text = snippet_.string();
  const qreal width = contentsRect().width();
  if (width != drawnWidth_) layOutDrawnLines(width);
  const auto highlight = hitButtonHighlight(snippet_, this);
  qreal y = hitButtonPadding;
  for (const DrawnLine& drawn : drawnLines_) {
    const QTextLine line = drawn.layout->lineAt(0);
    const QPointF origin(contentsRect().left(), y);
    if (highlight) {
      // The line's range in snippet positions, to compare with the match. For a match from 45 to
      // 50 on a line with offset 40, the edges are taken at 5 and 10. A match that wraps is filled
      // on each line for its part.
      const platform::Range shown(drawn.offset + line.textStart(), line.textLength());
      const platform::Range match = highlight->first.intersection(shown);
      if (!match.isEmpty()) {
        const qreal left = line.cursorToX(int(match.location - drawn.offset));
        const qreal right = line.cursorToX(int(match.end() - drawn.offset));
        painter.fillRect(QRectF(origin.x() + left, y, right - left, line.height()), highlight->second);
      }
    }
    // Drawn after the fill, which would otherwise cover the text.
    drawn.layout->draw(&painter, origin);
    if (drawn.cut) {
      // In the colour of the text it stands for.
      painter.setPen(hitButtonFormats(snippet_, text.size() - 1, this).value(0).format.foreground().color());
      // `drawText` takes the baseline, hence the ascent, and the ellipsis starts where the line's
      // text ends.
      painter.drawText(QPointF(origin.x() + line.naturalTextWidth(), y + line.ascent()), QStringLiteral("…"));
    }
    y += line.height();
  }
  if (hasFocus()) {
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1));
    // The half-pixel inset keeps the one-pixel frame inside the widget, where it is not clipped.
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
  }
}

}  // namespace nv
