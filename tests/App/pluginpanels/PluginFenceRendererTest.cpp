// SPDX-License-Identifier: GPL-3.0-or-later
// Fence bodies of plugins: which bodies each renderer takes, the pictures
// probed pixel by pixel in a theme of distinct colours (bar widths, the
// frame, the transparent rest, the text's width), and the cache: least
// recently used out first, a colour change empties it, failures are parsed
// again every time.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <vector>

#include "App/pluginpanels/PluginFenceRenderer.h"
#include "App/pluginpanels/PluginFenceRendererBlockView.h"
#include "Editor/plugins/PluginScaffoldTemplates.h"
#include "MarkdownEngine/syntax/theme/MarkdownEditorTheme.h"

namespace nv {
namespace {

using FenceTestKind = PluginContributions::Block::Renderer;

using FenceTestBody = PluginFenceRenderer::Body;

// Text is red, muted text half green and links blue, with grey for the rest, so a pixel's colour
// tells which role painted it. The link colour can be replaced to get a second theme that differs
// in that colour alone.
MarkdownEditorTheme fenceTheme(platform::Color link = platform::Color::srgb(0, 0, 1)) {
  const platform::Color ink = platform::Color::srgb(1, 0, 0);
  const platform::Color muted = platform::Color::srgb(0, 0.5, 0);
  const platform::Color other = platform::Color::srgb(0.5, 0.5, 0.5);
  return MarkdownEditorTheme(ink, muted, other, other, link, other, other, other, other, other, other, other);
}

// The separator goes between the copies and not after the last: three copies have two separators.
QString fenceRepeated(const QString& line, int count, const QString& separator = QStringLiteral("\n")) {
  QStringList lines;
  for (int i = 0; i < count; ++i) lines << line;
  return lines.join(separator);
}

// One table row of equal cells joined by tabs, so `cells` cells hold one tab fewer.
QString fenceTableLine(int cells, const QString& cell = QStringLiteral("c")) {
  return fenceRepeated(cell, cells, "\t");
}

// A chart of one line with a good label, so whether it parses depends on the value alone.
std::optional<FenceTestBody> fenceChart(const QString& value) {
  return PluginFenceRenderer::parse(QStringLiteral("A\t") + value, FenceTestKind::barChart);
}

// Pairs of cases sit on either side of each limit: 16 and 17 lines, 8 and 9 columns, 80 and 81
// bytes. Moving a limit in the renderer means moving both cases of its pair.
TEST(PluginFenceRendererTest, EachRendererTakesOnlyItsFormat) {
  struct Case {
    const char* name;
    QString source;
    FenceTestKind kind;
    bool draws;
  };
  // The separator ends a line and adds two blank ones, the second with a CRLF ending. The body
  // still draws, so the limit of 16 counts only lines that hold something.
  const QString sixteen = fenceRepeated(QStringLiteral("line"), 16, QStringLiteral("\n\n\r\n"));
  // Cells are measured in UTF-8 bytes, not characters: 40 times U+00E9 at two bytes each is
  // exactly the 80 allowed.
  const std::vector<Case> cases{
      {"text of one line", "hello", FenceTestKind::text, true},
      {"16 lines, blank lines between", sixteen, FenceTestKind::text, true},
      {"17 lines", sixteen + "\nmore", FenceTestKind::text, false},
      {"only empty lines, text", "\n\r\n\u2028", FenceTestKind::text, false},
      {"only empty lines, table", "\n\n", FenceTestKind::table, false},
      {"only empty lines, chart", "\n\n", FenceTestKind::barChart, false},
      {"empty", "", FenceTestKind::text, false},
      {"script", "hello", FenceTestKind::script, false},
      {"table 8 x 8", fenceRepeated(fenceTableLine(8), 8), FenceTestKind::table, true},
      {"table header of 9", fenceTableLine(9), FenceTestKind::table, false},
      {"table row of 7", fenceTableLine(8) + "\n" + fenceTableLine(7), FenceTestKind::table, false},
      {"table row of 9", fenceTableLine(8) + "\n" + fenceTableLine(9), FenceTestKind::table, false},
      {"table cell of 80 bytes", fenceTableLine(2, QString(40, QChar(0xE9))), FenceTestKind::table, true},
      {"table cell of 81 bytes", "a\t" + QString(81, u'x'), FenceTestKind::table, false},
      {"table header alone", "a\tb", FenceTestKind::table, true},
      {"table empty cells", "a\t\tc\n\t\t", FenceTestKind::table, true},
      {"table 17 lines", fenceRepeated("a\tb", 17), FenceTestKind::table, false},
      {"chart lines", "A\t3\nB\t2.5\n\nC\t1e3\nD\t0x10", FenceTestKind::barChart, true},
      {"chart empty label", "\t3", FenceTestKind::barChart, false},
      {"chart label of 81 bytes", QString(81, u'x') + "\t3", FenceTestKind::barChart, false},
      {"chart without tab", "A 3", FenceTestKind::barChart, false},
      {"chart two tabs", "A\t3\t4", FenceTestKind::barChart, false},
      {"chart one bad line spoils all", "A\t3\nB\tx", FenceTestKind::barChart, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PluginFenceRenderer::parse(c.source, c.kind).has_value(), c.draws) << c.name;
    // Every body that does not draw says why, except a script's.
    EXPECT_EQ(PluginFenceRenderer::fault(c.source, c.kind).has_value(), !c.draws && c.kind != FenceTestKind::script)
        << c.name;
  }
}

TEST(PluginFenceRendererTest, AFaultNamesTheLineAndWhatItShouldHold) {
  const struct {
    QString source;
    FenceTestKind kind;
    QString message;
  } cases[] = {
      {"A\t3\n\nB 4", FenceTestKind::barChart, "Line 3: expected a label, one tab and a number."},
      {"A\t3\r\nB\t3\t4", FenceTestKind::barChart, "Line 2: expected a label, one tab and a number."},
      {"A\t1\n\t2", FenceTestKind::barChart, "Line 2: expected a label before the tab."},
      {QString(81, u'x') + "\t3", FenceTestKind::barChart, "Line 1: the label is longer than 80 bytes."},
      {"A\t1\nB\tmany", FenceTestKind::barChart,
       "Line 2: expected a number not below zero after the tab, not \u201Cmany\u201D."},
      {"A\t-1", FenceTestKind::barChart, "Line 1: expected a number not below zero after the tab, not \u201C-1\u201D."},
      {"a\tb\tc\n\n\n1\t2", FenceTestKind::table, "Line 4: 2 tab-separated cells where the first line has 3."},
      {"a\tb\tc\nx", FenceTestKind::table, "Line 2: 1 tab-separated cell where the first line has 3."},
      {fenceTableLine(9), FenceTestKind::table, "Line 1: 9 tab-separated columns where a table has at most 8."},
      {"a\tb\nc\t" + QString(81, u'x'), FenceTestKind::table, "Line 2: a cell is longer than 80 bytes."},
      {fenceRepeated("x", 17), FenceTestKind::text, "Line 17: a block shows at most 16 lines."},
      {"\n\n", FenceTestKind::table, "The block is empty: expected 1 to 16 lines."},
      {QString(4097, u'x'), FenceTestKind::text, "The block is longer than 4096 bytes."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message.toStdString());
    // The optional is compared with the message itself, so a body reported as faultless fails here
    // as well.
    EXPECT_EQ(PluginFenceRenderer::fault(c.source, c.kind), c.message);
  }
}

TEST(PluginFenceRendererTest, TheGuidesFenceExamplesDraw) {
  // The scaffold's guide shows a table and a chart; both must draw as shown.
  const QString guide =
      QString::fromUtf8(PluginScaffoldTemplates::readmeText(PluginScaffoldTemplates::Set::hostRequest));
  const struct {
    const char* opening;
    FenceTestKind kind;
  } examples[] = {{"```norvel-steps\n", FenceTestKind::table}, {"```norvel-chart\n", FenceTestKind::barChart}};
  for (const auto& example : examples) {
    SCOPED_TRACE(example.opening);
    // The search includes the line break after the language, so a longer language name starting
    // the same way is not taken for the example.
    const qsizetype start = guide.indexOf(QLatin1String(example.opening));
    // Stops before the offset is used: -1 would cut a meaningless piece out of the guide.
    ASSERT_GE(start, 0);
    const qsizetype bodyStart = start + qsizetype(qstrlen(example.opening));
    // Looks for the line break in front of the closing fence, so the body ends without one.
    const qsizetype end = guide.indexOf(QStringLiteral("\n```"), bodyStart);
    ASSERT_GT(end, bodyStart);
    const QString body = guide.sliced(bodyStart, end - bodyStart);
    EXPECT_TRUE(PluginFenceRenderer::parse(body, example.kind)) << body.toStdString();
    EXPECT_FALSE(PluginFenceRenderer::fault(body, example.kind));
  }
}

// Text keeps its body whole, with spaces and blank lines. Tables and charts skip blank lines but
// keep the cells and labels untrimmed.
TEST(PluginFenceRendererTest, BodiesHoldTheLinesAsWritten) {
  EXPECT_EQ(PluginFenceRenderer::parse(u"  a \n\nb", FenceTestKind::text),
            FenceTestBody(PluginFenceRenderer::Text{"  a \n\nb"}));
  // The blank line makes no row, while the tab at the end of "x\t" makes a second, empty cell;
  // without it the row would be one cell short of the header.
  EXPECT_EQ(PluginFenceRenderer::parse(u"h1\th2\n\nx\t\n", FenceTestKind::table),
            FenceTestBody(PluginFenceRenderer::Table{{"h1", "h2"}, {{"x", ""}}}));
  EXPECT_EQ(PluginFenceRenderer::parse(u"a\t1", FenceTestKind::table),
            FenceTestBody(PluginFenceRenderer::Table{{"a", "1"}, {}}));
  // A bar keeps its number as written beside the parsed value: "2.50" with 2.5, and "0x10" with
  // 16.
  EXPECT_EQ(PluginFenceRenderer::parse(u" A \t2.50\nB\t0x10", FenceTestKind::barChart),
            FenceTestBody(PluginFenceRenderer::BarChart{{{" A ", "2.50", 2.5}, {"B", "0x10", 16}}}));
}

TEST(PluginFenceRendererTest, BarValuesAreWholeFiniteNumbersNotBelowZero) {
  // An empty optional marks a value that must be refused. "1e999" is too large for a double, and
  // U+0663 is a digit outside ASCII. The last two cases bracket a length limit: 33 digits are
  // refused although the number is finite, while "1." with 30 zeros, 32 characters, is taken.
  const std::vector<std::pair<QString, std::optional<double>>> cases{
      {"3", 3},
      {"2.5", 2.5},
      {"1e3", 1000},
      {"0x10", 16},
      {"-0", 0},
      {"+4", 4},
      {"0", 0},
      {" 3", {}},
      {"3 ", {}},
      {"", {}},
      {"inf", {}},
      {"nan", {}},
      {"1e999", {}},
      {"-1", {}},
      {"3x", {}},
      {"\u0663", {}},
      {QString(33, u'1'), {}},
      {"1." + QString(30, u'0'), 1},
  };
  for (const auto& [text, value] : cases) {
    const std::optional<FenceTestBody> body = fenceChart(text);
    ASSERT_EQ(body.has_value(), value.has_value()) << text.toStdString();
    // A refused value has no bar to look at; the assertion above already checked that the refusal
    // was expected.
    if (!body) continue;
    const auto& bar = std::get<PluginFenceRenderer::BarChart>(*body).bars.front();
    EXPECT_EQ(bar.rawValue, text);
    EXPECT_EQ(bar.value, *value) << text.toStdString();
    // -0 compares equal to 0, so the check above cannot tell them apart; the sign bit shows that
    // "-0" was stored as plain zero.
    EXPECT_FALSE(std::signbit(bar.value)) << text.toStdString();
  }
}

// Drawn at scale 1, so a pixel is one unit of the layout, and in the premultiplied format that
// fencePremultiplied() uses, so colours can be compared exactly. No picture gives a null image,
// which callers test for.
QImage fencePictureImage(const platform::PictureRef& picture) {
  return picture ? picture->toImage(1.0).convertToFormat(QImage::Format_ARGB32_Premultiplied) : QImage();
}

// The area is cut to the image first, since reading a pixel outside it is invalid; an area wholly
// outside counts 0.
int fencePixelCount(const QImage& image, const QRect& wanted, QRgb pixel) {
  const QRect area = wanted.intersected(image.rect());
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) count += image.pixel(x, y) == pixel;
  return count;
}

// Lets QImage convert the colour, so the rounding of a translucent colour is that of a filled
// pixel and not a calculation of the test's own.
QRgb fencePremultiplied(const QColor& color) {
  QImage one(1, 1, QImage::Format_ARGB32_Premultiplied);
  one.fill(color);
  return one.pixel(0, 0);
}

// The frame is the outermost ring in the rule colour; inside it, only the
// bars (exactly the link colour) and the text boxes of each row hold paint.
void expectChartPicture(const QString& source, const std::vector<int>& widths) {
  PluginFenceRenderer renderer;
  const MarkdownEditorTheme theme = fenceTheme();
  const QImage image = fencePictureImage(renderer.image(source, FenceTestKind::barChart, theme));
  ASSERT_FALSE(image.isNull()) << source.toStdString();
  const auto body = PluginFenceRenderer::parse(source, FenceTestKind::barChart);
  // A second layout of the same body and theme supplies the rectangles to probe; the size check
  // below ties it to the picture.
  const PluginFenceRenderer::BlockView view(*body, theme, platform::Appearance::light);
  ASSERT_EQ(image.size(), view.size().toSize());
  // The loop below indexes the rectangles by position in `widths`, so the counts have to match
  // first.
  ASSERT_EQ(view.barRects().size(), widths.size());

  const QRgb link = fencePremultiplied(view.barFill());
  const QRgb rule = fencePremultiplied(view.rule());
  // A quarter of 255 is 63.75, which rounds to 64.
  EXPECT_EQ(qAlpha(rule), 64) << "muted text at a quarter";
  const QRect all = image.rect();
  // Each side must be in the rule colour over its full length. A corner belongs to two sides, and
  // painting the translucent colour there twice would make it denser and fail both counts.
  EXPECT_EQ(fencePixelCount(image, QRect(0, 0, all.width(), 1), rule), all.width());
  EXPECT_EQ(fencePixelCount(image, QRect(0, all.height() - 1, all.width(), 1), rule), all.width());
  EXPECT_EQ(fencePixelCount(image, QRect(0, 0, 1, all.height()), rule), all.height());
  EXPECT_EQ(fencePixelCount(image, QRect(all.width() - 1, 0, 1, all.height()), rule), all.height());

  int links = 0;
  for (size_t i = 0; i < widths.size(); ++i) {
    // The layout's rectangles start at the content, which lies 12 inside the picture on each side.
    const QRectF bar = view.barRects()[i].translated(12, 12);
    EXPECT_EQ(bar.width(), widths[i]);
    // The bar's nine pixel rows across the whole content width, wider than the 160 a full bar
    // takes.
    const QRect row(12, int(bar.top()), all.width() - 24, 9);
    // Counts over the full 160 whatever the bar's width, so a bar drawn too long fails too: a
    // width of 80 must give exactly 80 x 9 = 720 pixels.
    EXPECT_EQ(fencePixelCount(image, QRect(int(bar.left()), int(bar.top()), 160, 9), link), widths[i] * 9) << i;
    links += fencePixelCount(image, row, link);
  }
  // The whole picture holds no more link pixels than the rows of the bars do, so none lies above,
  // below or between them.
  EXPECT_EQ(fencePixelCount(image, all, link), links) << "link colour only in the bars";

  // Starts one pixel in from each edge, because the outermost ring is the frame checked above.
  for (int y = 1; y < all.height() - 1; ++y)
    for (int x = 1; x < all.width() - 1; ++x) {
      if (qAlpha(image.pixel(x, y)) == 0) continue;
      bool allowed = false;
      for (const QRectF& bar : view.barRects()) {
        const QRectF shifted = bar.translated(12, 12);
        // A row reaches 12 above and below the middle of its bar; paint is judged only against the
        // bars whose row it falls in.
        const double rowTop = shifted.center().y() - 12, rowBottom = shifted.center().y() + 12;
        if (y < rowTop || y > rowBottom) continue;
        // The label column is 100 wide and starts at the content's left edge, 12.
        const bool inLabel = x >= 12 && x < 112;
        // Tests the middle of the pixel, so the pixel just past a bar's right edge does not count
        // as inside.
        const bool inBar = shifted.contains(QPointF(x + 0.5, y + 0.5));
        // The value's text begins 8 after the end of its bar, so it moves with the bar's width.
        const bool inValue = x >= shifted.right() + 8;
        allowed = inLabel || inBar || inValue;
        if (allowed) break;
      }
      // An assertion, so the first stray pixel ends the check instead of each one adding a
      // failure.
      ASSERT_TRUE(allowed) << "paint at " << x << "," << y;
    }
}

TEST(PluginFenceRendererTest, BarsAreTheirShareOf160InTheLinkColourAndTheRestIsTransparent) {
  // The largest value takes the full 160 and the others their share of it: 5 of 10 gives 80.
  expectChartPicture(QStringLiteral("zero\t0\nfive\t5\nten\t10"), {0, 80, 160});
  // With all values zero there is no largest value to take a share of; the bars must come out with
  // no width.
  expectChartPicture(QStringLiteral("a\t0\nb\t-0\nc\t0x0"), {0, 0, 0});
}

TEST(PluginFenceRendererTest, TextWrapsWithin400AndTablesStayWithin520) {
  PluginFenceRenderer renderer;
  // One line of sixty phrases, far wider than the limit, so it can only fit by wrapping.
  const QString words = fenceRepeated(QStringLiteral("wrapping words"), 60, QStringLiteral(" "));
  const platform::PictureRef text = renderer.image(words, FenceTestKind::text, fenceTheme());
  ASSERT_TRUE(text);
  // 400 for the text and a margin of 12 on both sides. The lower bound of 300 shows that the lines
  // use the room rather than break early.
  EXPECT_LE(text->size().width(), 424);
  EXPECT_GT(text->size().width(), 300);

  // Eight columns of 60 letters are within the limits for parsing, so the table is accepted and
  // must be held back by its layout.
  const QString wide = fenceRepeated(fenceTableLine(8, QString(60, u'w')), 3);
  const platform::PictureRef table = renderer.image(wide, FenceTestKind::table, fenceTheme());
  ASSERT_TRUE(table);
  EXPECT_LE(table->size().width(), 520 + 24);

  const platform::PictureRef small = renderer.image(QStringLiteral("a\tb"), FenceTestKind::table, fenceTheme());
  ASSERT_TRUE(small);
  // Cells this short fall back to the minimum width, and the table is no wider than its two cells
  // and the margins.
  EXPECT_EQ(small->size().width(), 2 * PluginTable::minCellWidth + 24);
}

// The cache key as the renderer builds it: the renderer's name, a NUL, then the source. The two
// must change together, or the lookups below miss.
QString fenceTextKey(const QString& source) { return QStringLiteral("text") + QChar(u'\0') + source; }

TEST(PluginFenceRendererTest, TheCacheDropsTheLeastRecentlyUsedPastItsCount) {
  PluginFenceRenderer renderer;
  const MarkdownEditorTheme theme = fenceTheme();
  for (int i = 0; i < 48; ++i) ASSERT_TRUE(renderer.image(QString::number(i), FenceTestKind::text, theme));
  EXPECT_EQ(renderer.cache().count(), 48);
  // This request makes "0" the most recently used picture, which leaves "1" as the oldest.
  const platform::PictureRef first = renderer.image(QStringLiteral("0"), FenceTestKind::text, theme);
  EXPECT_EQ(renderer.image(QStringLiteral("0"), FenceTestKind::text, theme), first) << "served from the cache";
  // The 49th picture pushes one out. By order of insertion that would be "0"; by last use it is
  // "1".
  ASSERT_TRUE(renderer.image(QStringLiteral("48"), FenceTestKind::text, theme));
  EXPECT_EQ(renderer.cache().count(), 48);
  EXPECT_TRUE(renderer.cache().contains(fenceTextKey("0")));
  EXPECT_FALSE(renderer.cache().contains(fenceTextKey("1")));
  EXPECT_TRUE(renderer.cache().contains(fenceTextKey("48")));
}

TEST(PluginFenceRendererTest, TheCacheDropsPicturesUntilTheirCostFits) {
  // Works on the cache directly, where the caller states the cost, so one tiny picture can stand
  // for 10 MiB.
  PluginFenceImageCache cache(PluginFenceRenderer::countLimit, PluginFenceRenderer::costLimit);
  const platform::PictureRef picture = platform::Picture::fromImage(QImage(1, 1, QImage::Format_ARGB32));
  const qint64 tenMiB = 10 << 20;
  cache.insert(QStringLiteral("a"), picture, tenMiB);
  cache.insert(QStringLiteral("b"), picture, tenMiB);
  // Reading "a" makes it newer than "b". Two pictures of 10 MiB fit and a third does not, so
  // storing "c" drops "b".
  EXPECT_EQ(cache.object(QStringLiteral("a")), picture);
  cache.insert(QStringLiteral("c"), picture, tenMiB);
  EXPECT_TRUE(cache.contains(QStringLiteral("a")));
  EXPECT_FALSE(cache.contains(QStringLiteral("b")));
  EXPECT_EQ(cache.totalCost(), 2 * tenMiB);
  // A picture that costs more than the whole limit is refused without pushing out the others: the
  // count stays at 2.
  cache.insert(QStringLiteral("d"), picture, PluginFenceRenderer::costLimit + 1);
  EXPECT_FALSE(cache.contains(QStringLiteral("d"))) << "too costly alone";
  EXPECT_EQ(cache.count(), 2);
  // The old cost of "a" is taken off first: "c" with 10 MiB and the new 4 remain, not 20 MiB and
  // 4.
  cache.insert(QStringLiteral("a"), picture, 4);
  EXPECT_EQ(cache.totalCost(), tenMiB + 4) << "a key stored again replaces its cost";
}

TEST(PluginFenceRendererTest, AColourChangeEmptiesTheCacheButAnOversizedSourceChangesNothing) {
  PluginFenceRenderer renderer;
  const MarkdownEditorTheme blue = fenceTheme();
  const MarkdownEditorTheme green = fenceTheme(platform::Color::srgb(0, 1, 0));
  const QString body = QStringLiteral("a\t1");
  const platform::PictureRef asText = renderer.image(body, FenceTestKind::text, blue);
  const platform::PictureRef asTable = renderer.image(body, FenceTestKind::table, blue);
  ASSERT_TRUE(asText && asTable);
  // The same source drawn as text and as a table must not share a cache entry, so the renderer is
  // part of the key.
  EXPECT_NE(asText, asTable);
  EXPECT_EQ(renderer.cache().count(), 2) << "one entry per renderer";

  // One byte over the limit of 4096. It is asked for in the green theme to show that such a
  // request neither stores its picture nor makes green the cache's theme.
  const QString oversized(4097, u'x');
  EXPECT_TRUE(renderer.image(oversized, FenceTestKind::text, green)) << "its fault line";
  EXPECT_EQ(renderer.cache().count(), 2);
  // Had the request above switched the theme, the cache would have been emptied and this would be
  // a newly drawn picture.
  EXPECT_EQ(renderer.image(body, FenceTestKind::text, blue), asText) << "the blue theme is still the stored one";
  EXPECT_TRUE(renderer.image(QString(4096, u'x'), FenceTestKind::text, blue)) << "4096 bytes are allowed";

  // The first body within the limit in the green theme: the blue pictures go, and the chart is the
  // single entry left.
  const QImage redrawn = fencePictureImage(renderer.image(QStringLiteral("v\t5"), FenceTestKind::barChart, green));
  EXPECT_EQ(renderer.cache().count(), 1);
  EXPECT_GT(fencePixelCount(redrawn, redrawn.rect(), qRgb(0, 255, 0)), 0) << "drawn in the new colours";
  EXPECT_NE(renderer.image(body, FenceTestKind::text, green), asText);
}

// Counts how often image() has to parse, by overriding the hook it parses through and passing the
// call on unchanged.
class CountingFenceParses final : public PluginFenceRenderer {
 public:
  // Mutable because body() is const and still has to count.
  mutable int parses = 0;

 protected:
  std::optional<FenceTestBody> body(QStringView source, Renderer kind) const override {
    ++parses;
    return PluginFenceRenderer::body(source, kind);
  }
};

TEST(PluginFenceRendererTest, FailuresAreParsedAgainOnEveryRequest) {
  CountingFenceParses renderer;
  const MarkdownEditorTheme theme = fenceTheme();
  ASSERT_TRUE(renderer.image(QStringLiteral("A\t1"), FenceTestKind::barChart, theme));
  for (int i = 0; i < 3; ++i) {
    // A negative value does not parse, so each request draws the fault line instead of a chart.
    const QImage faultLine = fencePictureImage(renderer.image(QStringLiteral("A\t-1"), FenceTestKind::barChart, theme));
    ASSERT_FALSE(faultLine.isNull()) << "a broken body shows its fault";
  }
  // One parse for the good chart and one for each of the three broken requests. Only the good
  // chart is in the cache, so a fault picture is never stored.
  EXPECT_EQ(renderer.parses, 4);
  EXPECT_EQ(renderer.cache().count(), 1);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(renderer.image(QStringLiteral("A\t1"), FenceTestKind::barChart, theme));
  // The three repeats of the good chart came from the cache, so the count has not moved.
  EXPECT_EQ(renderer.parses, 4);
}

}  // namespace
}  // namespace nv
