// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/settings/ThemeSwatch.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "App/chrome/BarColor.h"
#include "App/settings/SettingsLook.h"
#include "MarkdownEngine/styling/MarkdownFont.h"

namespace nv {

namespace {
namespace swatchcard {

// The sidebar: bars 5 apart, 8 in from both sides, the first 14 + 8 down.
constexpr double barMargin = 8;
// 8 + 14 = 22 from the card's top.
constexpr double barTop = barMargin + 14;
constexpr double barSpacing = 5;
constexpr double barRadius = 2;
constexpr QSizeF plainBar{28, 4};
constexpr QSizeF markedBar{34, 8};
// 8 + 34 + 8 = 50, so the marked bar, the widest, has the same margin on both sides.
constexpr double sidebarWidth = barMargin + 34 + barMargin;
constexpr double hairline = 0.5;
constexpr double markerWidth = 2;
// The editor area: "Aa" at 22, then lines of text 4 high, 6 apart.
constexpr double editorMargin = 12;
constexpr double editorSpacing = 6;
constexpr double sampleTextPixels = 22;
constexpr double lineHeight = 4;

// Fills a rounded rectangle without an outline; a radius of half the height gives round ends.
void fillSwatchShape(QPainter& painter, const QRectF& rect, double radius, const QColor& color) {
  QPainterPath shape;
  shape.addRoundedRect(rect, radius, radius);
  painter.fillPath(shape, color);
}

}  // namespace swatchcard

// The bundled themes' names, listed for the translation catalogues; a
// theme's name is looked up by its text when it shows.
[[maybe_unused]] constexpr const char* bundledThemeNames[] = {QT_TRANSLATE_NOOP("ThemeSwatch", "Kinari"),
                                                              QT_TRANSLATE_NOOP("ThemeSwatch", "Sumi")};

}  // namespace

ThemeSwatch::ThemeSwatch(ThemeFile theme, bool isSelected, const WindowStyle& chrome, QWidget* parent)
    : QWidget(parent), theme_(std::move(theme)), selected_(isSelected), chrome_(chrome) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// A name that has no translation comes back as it is, so a theme outside the bundled ones shows
// its own name.
QString ThemeSwatch::displayName(const ThemeFile& theme) {
  return QCoreApplication::translate("ThemeSwatch", theme.name.toUtf8().constData());
}

void ThemeSwatch::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  update();
}

void ThemeSwatch::setChrome(const WindowStyle& chrome) {
  if (chrome == chrome_) return;
  chrome_ = chrome;
  update();
}

// Measured in the demi-bold font whether or not the swatch is selected, so choosing a theme does
// not change the size hint and move the row.
double ThemeSwatch::captionHeight() const {
  return std::ceil(QFontMetricsF(settingsFont(captionPixels, QFont::DemiBold)).height());
}

// 170 + 2 × 4 = 178 wide and 108 high, at the top and centred across; at the width of the size
// hint it starts at 0.
QRectF ThemeSwatch::ringRect() const {
  const double width = cardWidth + 2 * ringMargin;
  return {(this->width() - width) / 2, 0, width, cardHeight + 2 * ringMargin};
}

QRectF ThemeSwatch::cardRect() const { return ringRect().adjusted(ringMargin, ringMargin, -ringMargin, -ringMargin); }

// Begins at 108 + 8 = 116 and uses the full width of the widget.
QRectF ThemeSwatch::captionRect() const { return {0, ringRect().bottom() + spacing, double(width()), captionHeight()}; }

// Has to agree with the loop in paintCard(): 22 + 4 + 5 = 31 down, 8 in, 34 by 8. The origin is
// the card's corner, not the swatch's.
QRectF ThemeSwatch::selectedBar() {
  using namespace swatchcard;
  return {barMargin, barTop + plainBar.height() + barSpacing, markedBar.width(), markedBar.height()};
}

// 178 wide and 116 plus the caption's height; the height is rounded up so that the caption is not
// cut off.
QSize ThemeSwatch::sizeHint() const {
  return {int(cardWidth + 2 * ringMargin), int(std::ceil(cardHeight + 2 * ringMargin + spacing + captionHeight()))};
}

void ThemeSwatch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF card = cardRect();
  QPainterPath cardShape;
  cardShape.addRoundedRect(card, cardRadius, cardRadius);
  painter.save();
  // paintCard() fills plain rectangles to the card's edges; the clip gives them the round corners.
  // restore() drops clip and translation before the border and the ring, which are in the swatch's
  // coordinates.
  painter.setClipPath(cardShape);
  painter.translate(card.topLeft());
  paintCard(painter, QRectF(QPointF(0, 0), card.size()));
  painter.restore();
  // The border, 1 wide just inside the card's edge.
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(barColor(chrome_.line, this), 1));
  // A pen is centred on its path, so the path goes in by half the line's width and the radius
  // shrinks with it, from 8 to 7.5.
  const double border = cardRadius - 0.5;
  painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), border, border);
  if (selected_) {
    // With a ring 1.5 wide the path goes in by 0.75 and its radius is 10.25; the stroke takes the
    // outer 1.5 of the margin of 4 and leaves 2.5 free around the card.
    const double inset = ringWidth / 2;
    painter.setPen(QPen(barColor(chrome_.text, this), ringWidth));
    painter.drawRoundedRect(ringRect().adjusted(inset, inset, -inset, -inset), ringRadius - inset, ringRadius - inset);
  }
  const QFont caption = settingsFont(captionPixels, selected_ ? QFont::DemiBold : QFont::Normal);
  painter.setFont(caption);
  painter.setPen(barColor(selected_ ? chrome_.text : chrome_.secondaryText, this));
  const QRectF captionArea = captionRect();
  // Elided with the metrics of the font it is drawn in, since the demi-bold and the normal caption
  // differ in width.
  const QString name = QFontMetricsF(caption).elidedText(displayName(theme_), Qt::ElideRight, captionArea.width());
  painter.drawText(captionArea, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, name);
}

void ThemeSwatch::paintCard(QPainter& painter, const QRectF& card) const {
  using namespace swatchcard;
  // The card is drawn in the shown theme's own style; chrome_ plays no part here.
  const WindowStyle style(theme_);
  const ThemeFile::Colors& colors = theme_.colors;
  // Colours the theme leaves out get a fallback: white for the page, the system's label colours
  // for the text and the muted text.
  const QColor page = barColor(colors.background.value_or(platform::Color::whiteColor()), this);
  const QColor text = barColor(colors.text.value_or(platform::Color::system(platform::SystemColor::labelColor)), this);
  const QColor muted =
      barColor(colors.mutedText.value_or(platform::Color::system(platform::SystemColor::secondaryLabelColor)), this);

  painter.fillRect(card, barColor(style.background, this));
  painter.fillRect(QRectF(card.left(), card.top(), sidebarWidth, card.height()), barColor(style.sidebar, this));
  double y = card.top() + barTop;
  for (int bar = 0; bar < 4; ++bar) {
    const bool marked = bar == 1;
    const QRectF shape(QPointF(card.left() + barMargin, y), marked ? markedBar : plainBar);
    fillSwatchShape(painter, shape, barRadius, barColor(marked ? style.selection : style.line, this));
    // The marker is a plain strip at the bar's left edge, cut by the bar's rounded shape.
    // IntersectClip keeps the card's clip in force as well.
    if (marked && style.selectionMarker) {
      QPainterPath rounded;
      rounded.addRoundedRect(shape, barRadius, barRadius);
      painter.save();
      painter.setClipPath(rounded, Qt::IntersectClip);
      painter.fillRect(QRectF(shape.left(), shape.top(), markerWidth, shape.height()),
                       barColor(*style.selectionMarker, this));
      painter.restore();
    }
    // Advances by the height of the bar just drawn, so the bars start at 22, 31, 44 and 53.
    y += shape.height() + barSpacing;
  }
  painter.fillRect(QRectF(card.left() + sidebarWidth, card.top(), hairline, card.height()), barColor(style.line, this));

  // Starts at 50.5 and is 119.5 wide on a card of 170.
  const QRectF editor(card.left() + sidebarWidth + hairline, card.top(), card.width() - sidebarWidth - hairline,
                      card.height());
  painter.fillRect(editor, page);
  QFont sample = settingsFont(sampleTextPixels, theme_.headingIsBold ? QFont::Bold : QFont::Normal);
  // Only the system serif is followed; with another heading font the sample stays in the settings
  // font.
  if (theme_.headingFont && *theme_.headingFont == MarkdownFont::systemSerif) {
    if (const std::optional<QFont> serif = MarkdownFont::font(MarkdownFont::systemSerif, sampleTextPixels)) {
      // Only the families are taken over, so the sample keeps its size and weight.
      sample.setFamilies(serif->families().isEmpty() ? QStringList{serif->family()} : serif->families());
    }
  }
  painter.setFont(sample);
  painter.setPen(text);
  const QFontMetricsF metrics(sample);
  const double left = editor.left() + editorMargin;
  double top = editor.top() + editorMargin;
  // drawText() takes the baseline here, so the ascent is added to the top of the line.
  painter.drawText(QPointF(left, top + metrics.ascent()), QStringLiteral("Aa"));
  top += metrics.height() + editorSpacing;
  QColor faint = muted;
  // Multiplied rather than set, so a muted colour that is already translucent becomes fainter
  // still.
  faint.setAlphaF(faint.alphaF() * 0.45f);
  const std::pair<double, QColor> lines[] = {{70, faint}, {52, muted}, {30, barColor(style.accent, this)}};
  for (const auto& [length, color] : lines) {
    fillSwatchShape(painter, QRectF(left, top, length, lineHeight), lineHeight / 2, color);
    top += lineHeight + editorSpacing;
  }
}

}  // namespace nv
