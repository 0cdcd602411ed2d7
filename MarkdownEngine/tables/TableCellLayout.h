// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A private layout of one table cell's string: word-wrapped at the column
// width (at least 1 point), unlimited height, no line fragment padding, in
// the column's alignment. Built on the text layout the editor uses.
#include <QPointF>
#include <QRectF>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "MarkdownEngine/tables/PreparedCell.h"
#include "MarkdownEngine/tables/TableDisplayModel.h"
#include "Platform/graphics/Color.h"
#include "Platform/text/AttributedString.h"

class QPainter;

namespace nv::platform {
class LineFragment;
}

namespace nv::MarkdownStyler {

class TableCellLayout {
 public:
  // A width wide enough to leave every line unwrapped.
  static constexpr double unwrapped = 1e7;

  TableCellLayout(const platform::AttributedString& text, TableAlignment alignment, double width,
                  platform::Appearance appearance = platform::Appearance::light);
  ~TableCellLayout();
  TableCellLayout(const TableCellLayout&) = delete;
  TableCellLayout& operator=(const TableCellLayout&) = delete;

  // Every line with its fragment's frame, in order.
  void forEachLine(const std::function<void(const platform::LineFragment&, const QRectF& frame)>& visit) const;
  // The height of the laid-out text from the first line's top.
  double boundingHeight() const;
  // One edge per UTF-16 unit of the text; none for a unit no line shows.
  std::vector<std::optional<Edge>> characterEdges() const;
  // The baseline of the first line; nothing without lines.
  std::optional<double> firstBaseline() const;
  // Draws the text with the layout's top left at `origin`.
  void draw(QPainter& painter, QPointF origin) const;

 private:
  struct Stack;
  std::unique_ptr<Stack> stack_;
};

}  // namespace nv::MarkdownStyler
