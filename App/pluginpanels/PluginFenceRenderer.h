// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Draws the body of a plugin's fenced block (text, a table or a bar chart)
// as a transparent picture in the editor's colours, and keeps the pictures
// of the current theme in a bounded cache keyed by renderer and body. One
// per owner; main thread only.
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "App/pluginpanels/PluginFenceImageCache.h"
#include "Editor/plugins/PluginContributions.h"
#include "Editor/plugins/PluginToolView.h"
#include "Platform/graphics/Color.h"
#include "Platform/graphics/Picture.h"

namespace nv {

struct MarkdownEditorTheme;

class PluginFenceRenderer {
 public:
  using Renderer = PluginContributions::Block::Renderer;

  // One bar of a chart: the label, the value as written and as read
  // (finite, not negative).
  struct Bar {
    QString label;
    QString rawValue;
    double value = 0;
    friend bool operator==(const Bar&, const Bar&) = default;
  };

  // What a body shows: its whole text, a table, or bars in line order.
  // Text and tables are the same values a tool view holds.
  using Text = PluginToolView::Text;
  using Table = PluginToolView::Table;
  struct BarChart {
    std::vector<Bar> bars;
    friend bool operator==(const BarChart&, const BarChart&) = default;
  };
  using Body = std::variant<Text, Table, BarChart>;

  // The laid-out drawing of a body (PluginFenceRendererBlockView.h).
  class BlockView;

  static constexpr int countLimit = 48;
  static constexpr qint64 costLimit = 25165824;  // 24 MiB
  static constexpr qsizetype maxSourceBytes = 4096;

  PluginFenceRenderer();
  virtual ~PluginFenceRenderer();
  PluginFenceRenderer(const PluginFenceRenderer&) = delete;
  PluginFenceRenderer& operator=(const PluginFenceRenderer&) = delete;

  // The picture of `body` drawn as `kind` in `theme`; for a body that breaks
  // its format, the body as written with the line of its fault under it in
  // the theme's caution colour, drawn anew each time (nothing of a failure
  // is kept). Nothing for a script's block.
  virtual platform::PictureRef image(const QString& body, Renderer kind, const MarkdownEditorTheme& theme);

  // The body of `source` for `kind`: 1 to 16 non-empty lines; a table's
  // lines split at every tab into as many cells as its header's 1 to 8, of
  // at most 80 UTF-8 bytes each; a chart's lines one bar each. Nothing for
  // a broken body and for "script".
  static std::optional<Body> parse(QStringView source, Renderer kind);
  // A chart line: a label of 1 to 80 UTF-8 bytes, one tab, and a value of at
  // most 32 bytes read whole as a finite number not below zero.
  static std::optional<Bar> parseBarLine(QStringView line);
  // Why parse() refuses `source`, for its author: "Line 3: expected a label,
  // one tab and a number." (lines counted from 1, blank ones included).
  // Nothing for a body parse() takes and for "script".
  static std::optional<QString> fault(QStringView source, Renderer kind);
  // The lines of `source` (the first 16) in a fixed-pitch font and under
  // them `message` in the callout font, transparent around them.
  static platform::PictureRef faultImage(QStringView source, const QString& message, const MarkdownEditorTheme& theme,
                                         platform::Appearance appearance);

  const PluginFenceImageCache& cache() const { return cache_; }

 protected:
  // Every parse of a body not in the cache goes through here.
  virtual std::optional<Body> body(QStringView source, Renderer kind) const { return parse(source, kind); }

 private:
  PluginFenceImageCache cache_;
  // The theme and the appearance the cached pictures were drawn in.
  std::unique_ptr<MarkdownEditorTheme> theme_;
  platform::Appearance appearance_ = platform::Appearance::light;
};

}  // namespace nv
