// SPDX-License-Identifier: GPL-3.0-or-later
#include <QStringView>
#include <cmath>

#include "App/pluginpanels/PluginFenceRenderer.h"
#include "Editor/plugins/PluginLines.h"
#include "Platform/text/NumberText.h"

namespace nv {

namespace {

// Reads a fence body into text, a table or a chart, or refuses it whole: one bad line leaves no
// partial result. parse() counts the non-empty lines first and hands them to the reader for the
// kind; the chart reader goes through parseBarLine(). These limits and checks have to agree with
// those of fault(), which explains a refusal to the author.
constexpr qsizetype fenceMaxLines = 16;
constexpr qsizetype fenceMaxColumns = 8;
constexpr qsizetype fenceMaxCellBytes = 80;
constexpr qsizetype fenceMaxValueBytes = 32;

qsizetype fenceUtf8Size(QStringView text) { return text.toUtf8().size(); }

std::optional<PluginFenceRenderer::Table> parseFenceTable(const QList<QStringView>& lines) {
  PluginFenceRenderer::Table table;
  for (QStringView line : lines) {
    QStringList cells;
    // split() keeps empty pieces, so two tabs in a row make an empty cell that still counts
    // towards the columns.
    for (QStringView cell : line.split(u'\t')) {
      if (fenceUtf8Size(cell) > fenceMaxCellBytes) return std::nullopt;
      cells.append(cell.toString());
    }
    // A split line has at least one cell, so empty columns mean that the header has not been read
    // yet.
    if (table.columns.isEmpty()) {
      if (cells.size() > fenceMaxColumns) return std::nullopt;
      table.columns = std::move(cells);
    } else {
      if (cells.size() != table.columns.size()) return std::nullopt;
      table.rows.push_back(std::move(cells));
    }
  }
  return table;
}

std::optional<PluginFenceRenderer::BarChart> parseFenceChart(const QList<QStringView>& lines) {
  PluginFenceRenderer::BarChart chart;
  for (QStringView line : lines) {
    std::optional<PluginFenceRenderer::Bar> bar = PluginFenceRenderer::parseBarLine(line);
    if (!bar) return std::nullopt;
    chart.bars.push_back(std::move(*bar));
  }
  return chart;
}

}  // namespace

std::optional<PluginFenceRenderer::Body> PluginFenceRenderer::parse(QStringView source, Renderer kind) {
  const QList<QStringView> lines = nonEmptyPluginLines(source);
  if (lines.isEmpty() || lines.size() > fenceMaxLines) return std::nullopt;
  switch (kind) {
    case Renderer::text:
      // The source goes in whole, blank lines included; only the count above leaves them out.
      return Body(Text{source.toString()});
    case Renderer::table:
      if (std::optional<Table> table = parseFenceTable(lines)) return Body(std::move(*table));
      return std::nullopt;
    case Renderer::barChart:
      if (std::optional<BarChart> chart = parseFenceChart(lines)) return Body(std::move(*chart));
      return std::nullopt;
    case Renderer::script:
      return std::nullopt;
  }
  return std::nullopt;
}

// "Mon", a tab and "12" give the label Mon, the raw value 12 for display and the number 12 for the
// bar's length. A second tab makes three pieces, and the line is refused.
std::optional<PluginFenceRenderer::Bar> PluginFenceRenderer::parseBarLine(QStringView line) {
  const QList<QStringView> pieces = line.split(u'\t');
  if (pieces.size() != 2) return std::nullopt;
  const QStringView label = pieces[0];
  const QStringView rawValue = pieces[1];
  if (label.isEmpty() || fenceUtf8Size(label) > fenceMaxCellBytes) return std::nullopt;
  if (fenceUtf8Size(rawValue) > fenceMaxValueBytes) return std::nullopt;
  const std::optional<double> value = platform::parseDouble(rawValue);
  if (!value || !std::isfinite(*value) || *value < 0) return std::nullopt;
  // "-0" reads as a negative zero: the bar is as wide as any zero.
  return Bar{label.toString(), rawValue.toString(), *value == 0 ? 0.0 : *value};
}

}  // namespace nv
