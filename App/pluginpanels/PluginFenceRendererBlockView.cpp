// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/pluginpanels/PluginFenceRendererBlockView.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "Editor/plugins/PluginLines.h"
#include "MarkdownEngine/syntax/theme/MarkdownEditorTheme.h"
#include "Platform/window/TextStyles.h"

namespace nv {

namespace {

// Lays out a parsed fence body in the constructor and paints it on demand. The constructor
// resolves the colours, picks the layout by the body's variant, and derives the outer size from
// the content size that layout leaves behind; painting only reads those results, shifted by the
// inset. Text fills the paragraph and line lists, a table its own object, a chart the row and bar
// lists, and paint() tells them apart by which one is filled. The chart's font is fetched again
// for painting and must match the one it was measured with.
QFont blockCalloutFont() { return platform::textStyleFont(platform::TextStyle::callout); }

// The text's paragraphs between line breaks, empty ones kept; CR LF is one break.
QStringList fenceParagraphs(const QString& text) {
  QStringList paragraphs;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (!isPluginLineBreak(text[i])) continue;
    paragraphs.append(text.sliced(start, i - start));
    // Skips the LF of a CR LF pair, which would otherwise add an empty paragraph between "a" and
    // "b".
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  // Runs even when nothing is left, so the list has at least one entry; "a" followed by a break
  // gives "a" and an empty paragraph.
  paragraphs.append(text.sliced(start));
  return paragraphs;
}

}  // namespace

PluginFenceRenderer::BlockView::BlockView(const Body& content, const MarkdownEditorTheme& theme,
                                          platform::Appearance appearance)
    : ink_(theme.bodyText.resolved(appearance)),
      rule_(theme.mutedText.resolved(appearance)),
      barFill_(theme.link.resolved(appearance)) {
  // Must precede the table's construction, which takes the faded rule colour.
  rule_.setAlphaF(rule_.alphaF() * float(ruleOpacity));
  if (const auto* text = std::get_if<Text>(&content)) {
    layOutText(text->text);
  } else if (const auto* table = std::get_if<Table>(&content)) {
    table_.emplace(table->columns, table->rows, rule_, tableMaxWidth);
    content_ = table_->size();
  } else if (const auto* chart = std::get_if<BarChart>(&content)) {
    layOutBars(chart->bars);
  }
  // Content of 200.3 by 40 gives 201 + 24 by 40 + 24, so 225 by 64.
  size_ = QSizeF(std::ceil(content_.width()) + 2 * inset, std::ceil(content_.height()) + 2 * inset);
}

PluginFenceRenderer::BlockView::~BlockView() = default;

void PluginFenceRenderer::BlockView::layOutText(const QString& text) {
  const QFont font = platform::textStyleFont(platform::TextStyle::body);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  double y = 0;
  double width = 0;
  for (const QString& paragraph : fenceParagraphs(text)) {
    if (int(lines_.size()) >= textMaxLines) break;
    auto layout = std::make_unique<QTextLayout>(paragraph, font);
    layout->setTextOption(option);
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
      // The limit counts displayed lines over all paragraphs, so one paragraph that wraps into 20
      // lines uses it up alone. The line just created is then left out of lines_ and is not
      // painted.
      if (int(lines_.size()) >= textMaxLines) break;
      line.setLineWidth(textMaxWidth);
      line.setPosition(QPointF(0, 0));
      // paragraphs_.size() is the index this layout gets when it is pushed after the loop. The
      // layout keeps each line at y 0, so the running y is stored here and added when painting.
      lines_.push_back(TextLine{paragraphs_.size(), line.lineNumber(), QPointF(0, y)});
      y += line.height();
      width = std::max(width, std::min(line.naturalTextWidth(), textMaxWidth));
    }
    layout->endLayout();
    paragraphs_.push_back(std::move(layout));
  }
  content_ = QSizeF(width, y);
}

void PluginFenceRenderer::BlockView::layOutBars(const std::vector<Bar>& bars) {
  const QFontMetricsF metrics(blockCalloutFont());
  double largest = 0;
  for (const Bar& bar : bars) largest = std::max(largest, bar.value);
  const double rowHeight = std::ceil(std::max(metrics.height(), barHeight));
  double y = 0;
  double width = 0;
  for (const Bar& bar : bars) {
    if (&bar != &bars.front()) y += barRowSpacing;
    BarRow row;
    row.label = metrics.elidedText(bar.label, Qt::ElideRight, barLabelWidth);
    row.labelBox = QRectF(0, y, barLabelWidth, rowHeight);
    // With values 10 and 40 the largest is 40, so the bars are 40 and 160 wide. A chart of zeros
    // has nothing to divide by and gets bars of no width.
    const double barWidth = largest > 0 ? bar.value / largest * barMaxWidth : 0;
    const double barX = barLabelWidth + barPartSpacing;
    barRects_.push_back(QRectF(barX, y + std::floor((rowHeight - barHeight) / 2), barWidth, barHeight));
    row.value = bar.rawValue;
    // The value follows the end of its own bar: for a bar 40 wide, x is 100 + 8 + 40 + 8 = 156.
    row.valueAt = QPointF(barX + barWidth + barPartSpacing, y + (rowHeight - metrics.height()) / 2);
    width = std::max(width, row.valueAt.x() + metrics.horizontalAdvance(row.value));
    barRows_.push_back(std::move(row));
    y += rowHeight;
  }
  content_ = QSizeF(width, y);
}

void PluginFenceRenderer::BlockView::paint(QPainter& painter) const {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  const QPointF origin(inset, inset);
  painter.setPen(ink_);
  if (!paragraphs_.empty()) {
    for (const TextLine& shown : lines_) {
      const QTextLine line = paragraphs_[shown.paragraph]->lineAt(shown.line);
      line.draw(&painter, origin + shown.at);
    }
  } else if (table_) {
    table_->paint(painter, origin, ink_);
  } else {
    const QFont font = blockCalloutFont();
    const double ascent = QFontMetricsF(font).ascent();
    painter.setFont(font);
    for (const BarRow& row : barRows_) {
      const QRectF box = row.labelBox.translated(origin);
      const double labelWidth = QFontMetricsF(font).horizontalAdvance(row.label);
      const double baseline = box.top() + (box.height() - QFontMetricsF(font).height()) / 2 + ascent;
      painter.drawText(QPointF(box.right() - labelWidth, baseline), row.label);
      painter.drawText(row.valueAt + origin + QPointF(0, ascent), row.value);
    }
    for (const QRectF& bar : barRects_)
      if (bar.width() > 0) painter.fillRect(bar.translated(origin), barFill_);
  }
  // The frame: a 1 pt line just inside the bounds.
  painter.setRenderHint(QPainter::Antialiasing, false);
  const QRectF bounds(QPointF(0, 0), size_);
  painter.fillRect(QRectF(0, 0, bounds.width(), 1), rule_);
  painter.fillRect(QRectF(0, bounds.height() - 1, bounds.width(), 1), rule_);
  // The sides start below the top strip and stop above the bottom one: the rule is translucent,
  // and a corner filled twice would come out stronger.
  painter.fillRect(QRectF(0, 1, 1, bounds.height() - 2), rule_);
  painter.fillRect(QRectF(bounds.width() - 1, 1, 1, bounds.height() - 2), rule_);
  painter.restore();
}

QImage PluginFenceRenderer::BlockView::image() const {
  const QSize pixels(int(std::ceil(size_.width())), int(std::ceil(size_.height())));
  if (pixels.isEmpty()) return {};
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return {};
  image.fill(Qt::transparent);
  QPainter painter(&image);
  paint(painter);
  painter.end();
  return image;
}

}  // namespace nv
