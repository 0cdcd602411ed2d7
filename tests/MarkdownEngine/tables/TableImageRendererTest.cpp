// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>

#include "MarkdownEngine/services/EditorServices.h"
#include "MarkdownEngine/tables/TableDisplayModel.h"
#include "MarkdownEngine/tables/TableHitMap.h"
#include "MarkdownEngine/tables/TableImageRenderer.h"
#include "Platform/text/TextAttachment.h"

namespace nv {
namespace {

using platform::AttributedString;
using Widths = TableIntrinsicWidthCache::Widths;

// Answers every formula with a 20 × 40 picture reaching 3 pt below the
// baseline: far taller above the baseline than the text around it.
class TallFormulaRenderer final : public LatexRenderer {
 public:
  std::optional<LatexRenderResult> render(const QString&, double, const MarkdownEditorTheme&) override {
    return std::nullopt;
  }
  std::optional<LatexRenderResult> render(const QString&, LatexRenderMode, double,
                                          const MarkdownEditorTheme&) override {
    return LatexRenderResult{platform::Picture::fromDrawing(QSizeF(20, 40), [](QPainter&, const QRectF&) {}),
                             QSizeF(20, 40), 3};
  }
};

// A table's picture and what its hit map tells of its rule and cell edges.
struct RenderedTable {
  platform::PictureRef picture;
  TableHitMapRef hitMap;
  QList<double> xs;  // left edge of every column, then the right edge
  QList<double> ys;  // top edge of every row, then the bottom edge

  const TableHitMap::Cell& cell(qsizetype row, qsizetype column) const {
    return hitMap->cells()[row * hitMap->columnCount() + column];
  }
  QList<TableHitMap::Spot> spots(qsizetype row, qsizetype column) const {
    const platform::Range range = cell(row, column).spots;
    return hitMap->spots().mid(range.location, range.length);
  }
};

struct TableRenderFixture {
  QFont font{QStringLiteral("DejaVu Sans")};
  MarkdownEditorTheme theme = MarkdownEditorTheme::defaults();
  TallFormulaRenderer formulas;

  TableRenderFixture() { font.setPointSizeF(16); }

  RenderedTable render(const QString& source, double width, const TableStyle& style = TableStyle::defaults()) {
    const MarkdownStyler::ParsedTable table = *MarkdownStyler::parseTable(source);
    RenderedTable rendered;
    rendered.picture =
        MarkdownStyler::renderTableImage(table.header, table.alignments, table.rows, source, font, width, theme,
                                         platform::Color::srgb(0.9, 0.9, 0.9), formulas, platform::Appearance::light,
                                         style, {}, 0, {}, std::nullopt, QFont(QStringLiteral("DejaVu Sans Mono")));
    rendered.hitMap = tableHitMap(rendered.picture);
    const qsizetype n = rendered.hitMap->columnCount();
    for (qsizetype c = 0; c < n; ++c) rendered.xs.append(rendered.hitMap->cells()[c].band.left());
    rendered.xs.append(rendered.hitMap->cells()[n - 1].band.right());
    for (qsizetype i = 0; i < rendered.hitMap->cells().size(); i += n)
      rendered.ys.append(rendered.hitMap->cells()[i].band.top());
    rendered.ys.append(rendered.hitMap->cells().last().band.bottom());
    return rendered;
  }
};

TEST(TableColumnFitting, ChoosesNaturalShrunkOrMinimumWidths) {
  // Two columns with 12 pt paddings take 51 pt besides their content.
  struct Case {
    const char* name;
    Widths widths;
    double available;
    QList<double> expected;
  };
  const Case cases[] = {
      {"fits", {{16, 30}, {60, 90}}, 51 + 150, {60, 90}},
      {"no room at all keeps the natural widths", {{16, 30}, {60, 90}}, 40, {60, 90}},
      // Minima raised to min(40, max) = 40 each; 20 of the 80 extra points
      // go to each column in proportion to (max − min).
      {"shrinks in proportion", {{20, 40}, {80, 80}}, 51 + 100, {50, 50}},
      {"minima that do not fit", {{20, 40}, {80, 80}}, 51 + 50, {40, 40}},
      // A word wider than four times the font size keeps its width; a column
      // whose natural width is below that is never squeezed.
      {"long word and narrow column", {{70, 16}, {200, 30}}, 51 + 60, {70, 30}},
  };
  for (const Case& c : cases) {
    const QList<double> fitted = MarkdownStyler::fitColumnWidths(c.widths, 10, c.available, 12);
    ASSERT_EQ(fitted.size(), c.expected.size()) << c.name;
    for (qsizetype i = 0; i < fitted.size(); ++i) EXPECT_DOUBLE_EQ(fitted[i], c.expected[i]) << c.name << " " << i;
  }
}

TEST(TableColumnFitting, ShrunkTableFillsTheWidthExactly) {
  TableRenderFixture fixture;
  const QString source = QStringLiteral(
      "| Name | Description |\n|---|---|\n| alpha | the first letter of a long alphabet of letters and words |\n");
  const RenderedTable natural = fixture.render(source, 5000);
  const RenderedTable shrunk = fixture.render(source, 300);
  EXPECT_LT(natural.picture->size().width(), 5000);
  EXPECT_GT(natural.picture->size().width(), 300);
  EXPECT_NEAR(shrunk.picture->size().width(), 300, 1e-9);
  EXPECT_GT(shrunk.ys.last(), natural.ys.last()) << "the description wraps onto more lines";
  const RenderedTable minimal = fixture.render(source, 120);
  EXPECT_GT(minimal.picture->size().width(), 120);
}

TEST(TableColumnMeasuring, MinimumIsTheLongestWordAndMaximumTheWholeLine) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPointSizeF(16);
  const auto cell = [&](const QString& text) { return AttributedString(text, {{platform::AttrKey::font, font}}); };
  const Widths widths = MarkdownStyler::measureColumnWidths(2, {cell("a"), cell("b")},
                                                            {{cell("short incomprehensibilities"), cell("")}}, 16);
  const double word = MarkdownStyler::longestUnbreakableWidth(cell("incomprehensibilities"));
  EXPECT_GT(word, 100);
  EXPECT_EQ(widths.minWidths[0], word) << "the trailing space of \"short \" does not count";
  EXPECT_GT(widths.maxWidths[0], word);
  EXPECT_EQ(widths.minWidths[1], 16);
  EXPECT_EQ(widths.maxWidths[1], 16);
  EXPECT_EQ(MarkdownStyler::longestUnbreakableWidth(cell("")), 0);
}

TEST(TableImageRendering, CellsFollowTheirColumnsAlignment) {
  TableRenderFixture fixture;
  const RenderedTable table =
      fixture.render(QStringLiteral("| Left column | Center column | Right column |\n|:--|:-:|--:|\n| a | b | c |\n"
                                    "| dd | ee | ff |\n"),
                     700);
  ASSERT_EQ(table.hitMap->cells().size(), 9);
  EXPECT_EQ(table.hitMap->imageSize(), table.picture->size());
  EXPECT_EQ(table.xs.first(), 1);
  EXPECT_EQ(table.xs.last(), table.picture->size().width());
  EXPECT_EQ(table.ys.last(), table.picture->size().height());
  const double h = 12;
  const auto a = table.spots(1, 0);
  const auto b = table.spots(1, 1);
  const auto c = table.spots(1, 2);
  ASSERT_EQ(a.size(), 2);  // the character and the end of the cell
  EXPECT_DOUBLE_EQ(a[0].x, table.xs[0] + h);
  const double center = (table.xs[1] + table.xs[2]) / 2;
  EXPECT_NEAR((b.first().x + b.last().x) / 2, center, 1);
  EXPECT_NEAR(c.last().x, table.xs[3] - 1 - h, 1);
  // Spots point back into the source: "a" sits in the third line.
  EXPECT_EQ(a[0].source, QStringLiteral("| Left column | Center column | Right column |\n|:--|:-:|--:|\n| ").size());
}

TEST(TableImageRendering, EmptyCellsLineBreaksAndFormulasPlaceTheirSpots) {
  TableRenderFixture fixture;
  const RenderedTable table =
      fixture.render(QStringLiteral("| A | B |\n|---|---|\n|  | one<br>two |\n| $x^2$ | text |\n"), 700);
  const double v = 6;
  // The empty cell: one spot at its content box's top left, as tall as the box.
  const auto empty = table.spots(1, 0);
  ASSERT_EQ(empty.size(), 1);
  EXPECT_EQ(empty[0].x, table.xs[0] + 12);
  EXPECT_EQ(empty[0].y, table.ys[1] + v);
  EXPECT_EQ(empty[0].height, table.ys[2] - table.ys[1] - 1 - 2 * v);
  // "<br>" makes two lines.
  const auto lines = table.spots(1, 1);
  EXPECT_GT(lines.last().y, lines.first().y);
  EXPECT_GT(table.ys[2] - table.ys[1], table.ys[1] - table.ys[0]);
  // The formula row lines up first baselines: the text moves down, and the
  // row grows beyond one line.
  const auto text = table.spots(2, 1);
  ASSERT_FALSE(text.isEmpty());
  EXPECT_GT(text.first().y, table.ys[2] + v + 5);
  EXPECT_GT(table.ys[3] - table.ys[2], 40);
}

// The alpha of the picture's pixel at (x, y), drawn at one pixel a point.
int tableAlphaAt(const QImage& image, double x, double y) { return qAlpha(image.pixel(int(x), int(y))); }

TEST(TableGridDrawing, RulesBandAndBorderFollowTheStyle) {
  TableRenderFixture fixture;
  const QString source = QStringLiteral("| A | B |\n|---|---|\n| a | b |\n| c | d |\n");
  struct Case {
    const char* name;
    TableStyle style;
    bool band;
    bool border;
  };
  TableStyle noFill = TableStyle::defaults();
  noFill.headerFillAlpha = 0;
  TableStyle open = TableStyle::defaults();
  open.showsOuterBorder = false;
  const Case cases[] = {{"defaults", TableStyle::defaults(), true, true},
                        {"no header fill", noFill, false, true},
                        {"no outer border", open, true, false}};
  for (const Case& c : cases) {
    const RenderedTable table = fixture.render(source, 700, c.style);
    const QImage image = table.picture->toImage(1);
    const auto& xs = table.xs;
    const auto& ys = table.ys;
    // The header band at alpha 0.08, in the padding left of the header text.
    const int band = tableAlphaAt(image, xs[0] + 2, ys[0] + 2);
    if (c.band) {
      EXPECT_NEAR(band, 0.08 * 255, 2) << c.name;
    } else {
      EXPECT_EQ(band, 0) << c.name;
    }
    // Column and row rules at half-point offsets, in body padding.
    EXPECT_NEAR(tableAlphaAt(image, xs[1] - 1, ys[1] + 2), 0.5 * 255, 2) << c.name;
    EXPECT_EQ(tableAlphaAt(image, xs[1], ys[1] + 2), 0) << c.name;
    EXPECT_NEAR(tableAlphaAt(image, xs[0] + 2, ys[1] - 1), 0.5 * 255, 2) << c.name;
    EXPECT_NEAR(tableAlphaAt(image, xs[0] + 2, ys[2] - 1), 0.5 * 255, 2) << c.name;
    // The outer border, on the left and right and along the bottom.
    for (const QPointF outer : {QPointF(0, ys[2] + 2), QPointF(xs[2] - 1, ys[2] + 2), QPointF(xs[0] + 2, ys[3] - 1)})
      EXPECT_EQ(tableAlphaAt(image, outer.x(), outer.y()) > 0, c.border) << c.name;
  }
}

TEST(TableGridDrawing, HeaderOnlyTableDrawsNoInnerRule) {
  TableRenderFixture fixture;
  TableStyle style = TableStyle::defaults();
  style.headerRuleAlpha = 1.0;
  style.headerFillAlpha = 0;
  style.showsOuterBorder = false;
  style.showsColumnRules = false;
  const RenderedTable headerOnly = fixture.render(QStringLiteral("|  |  |\n|---|---|\n"), 700, style);
  const QImage image = headerOnly.picture->toImage(1);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ASSERT_EQ(qAlpha(image.pixel(x, y)), 0) << x << "," << y;

  const RenderedTable withBody = fixture.render(QStringLiteral("|  |  |\n|---|---|\n|  |  |\n"), 700, style);
  EXPECT_EQ(tableAlphaAt(withBody.picture->toImage(1), 5, withBody.ys[1] - 1), 255) << "the header rule's alpha";
}

}  // namespace
}  // namespace nv
