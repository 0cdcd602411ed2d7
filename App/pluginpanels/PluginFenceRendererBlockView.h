// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The drawing of a fence body, laid out once: the text wrapped within 400
// and cut after 16 lines, the table within 520, or bar rows (the label
// right-aligned in 100, a 9 pt bar of value / largest x 160, the value as
// written), in the callout font and the theme's ink, inset 12 and framed by
// a 1 pt rule inside the bounds. No background: the picture is transparent
// elsewhere. Main thread only.
#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "App/pluginpanels/PluginFenceRenderer.h"
#include "App/pluginpanels/PluginTable.h"

class QPainter;
class QTextLayout;

namespace nv {

class PluginFenceRenderer::BlockView {
 public:
  static constexpr double inset = 12;
  static constexpr double textMaxWidth = 400;
  static constexpr int textMaxLines = 16;
  static constexpr double tableMaxWidth = 520;
  static constexpr double barRowSpacing = 7;
  static constexpr double barPartSpacing = 8;
  static constexpr double barLabelWidth = 100;
  static constexpr double barHeight = 9;
  static constexpr double barMaxWidth = 160;
  static constexpr double ruleOpacity = 0.25;

  BlockView(const Body& content, const MarkdownEditorTheme& theme, platform::Appearance appearance);
  ~BlockView();
  BlockView(const BlockView&) = delete;
  BlockView& operator=(const BlockView&) = delete;

  // Whole points: the content's ideal size, inset and framed.
  QSizeF size() const { return size_; }
  void paint(QPainter& painter) const;
  // The drawing on a transparent bitmap at one pixel per point; null when
  // there is nothing to draw on.
  QImage image() const;

  // The bars' rectangles, in order, for the chart's checks.
  const std::vector<QRectF>& barRects() const { return barRects_; }
  QColor ink() const { return ink_; }
  QColor rule() const { return rule_; }
  QColor barFill() const { return barFill_; }

 private:
  // One displayed line of the text: its paragraph's layout, its line there
  // and where it is drawn.
  struct TextLine {
    size_t paragraph;
    int line;
    QPointF at;
  };
  struct BarRow {
    QString label;  // elided to the label box
    QRectF labelBox;
    QString value;
    QPointF valueAt;  // top-left
  };
  void layOutText(const QString& text);
  void layOutBars(const std::vector<Bar>& bars);

  QColor ink_;
  QColor rule_;
  QColor barFill_;
  QSizeF content_;
  QSizeF size_;
  std::vector<std::unique_ptr<QTextLayout>> paragraphs_;
  std::vector<TextLine> lines_;
  std::optional<PluginTable> table_;
  std::vector<BarRow> barRows_;
  std::vector<QRectF> barRects_;
};

}  // namespace nv
