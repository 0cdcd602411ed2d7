// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QFont>
#include <QUrl>

#include "MarkdownEngine/tables/TableIntrinsicWidthCache.h"
#include "Platform/graphics/Color.h"
#include "Platform/text/ParagraphStyle.h"

namespace nv {
namespace {

using platform::AttributedString;
using platform::AttrKey;
using Cache = TableIntrinsicWidthCache;

// Cells as the table renderer makes them: a bold header, a body cell with a
// coloured run.
Cache::Cells cellsWithColor(const platform::Color& color) {
  // The header is bold and the body regular so that the cells carry different fonts, as font is
  // one of the attributes an entry has to compare.
  QFont bold(QStringLiteral("Sans"), 14);
  bold.setBold(true);
  const QFont regular(QStringLiteral("Sans"), 14);
  AttributedString header1(QStringLiteral("Name"), {{AttrKey::font, QVariant::fromValue(bold)}});
  AttributedString header2(QStringLiteral("Price"),
                           {{AttrKey::font, QVariant::fromValue(bold)},
                            {AttrKey::paragraphStyle, QVariant::fromValue(platform::ParagraphStyle())}});
  AttributedString body(QStringLiteral("red apple"), {{AttrKey::font, QVariant::fromValue(regular)}});
  // Range(0, 3) covers "red" and Range(4, 5) covers "apple", so two calls with different colours
  // give cells that differ in the first three characters of one cell and nowhere else.
  body.addAttribute(AttrKey::foregroundColor, QVariant::fromValue(color), platform::Range(0, 3));
  body.addAttribute(AttrKey::kern, 0.5, platform::Range(4, 5));
  AttributedString price(QStringLiteral("3"), {{AttrKey::font, QVariant::fromValue(regular)}});
  return {{header1, header2}, {body, price}};
}

// Stands in for the real measuring and counts how often the cache asks for it. The function
// captures this and reads columns and width only when it runs, so a test may change them between
// asks, and the struct must outlive its functions.
struct CountingMeasure {
  int calls = 0;
  qsizetype columns = 2;
  double width = 10;
  Cache::Measure function() {
    return [this] {
      ++calls;
      return Cache::Widths{QList<double>(columns, width), QList<double>(columns, width * 2)};
    };
  }
};

const QString kSource = QStringLiteral("| Name | Price |\n|---|---|\n| red apple | 3 |\n");

// The shared cache may already have been used, so the counters are compared as differences from a
// first reading. The entry count grows by one only if kSource was not in the cache before.
TEST(TableIntrinsicWidthCache, SecondAskIsAHitAndAnotherStylingReplacesTheEntry) {
  Cache& cache = Cache::shared();
  const Cache::Statistics before = cache.statistics();
  CountingMeasure measure;
  const auto red = platform::Color::srgb(1, 0, 0);
  const Cache::Widths first = cache.widths(kSource, 2, cellsWithColor(red), false, measure.function());
  measure.width = 99;  // a hit must not see this
  // The cells are built anew here, so a hit shows that they are compared by value and not by
  // identity.
  const Cache::Widths second = cache.widths(kSource, 2, cellsWithColor(red), false, measure.function());
  EXPECT_EQ(measure.calls, 1);
  EXPECT_EQ(first, second);

  // Same source and column count, but "red" is now blue. The entry no longer matches, the measure
  // runs again and its width of 99 comes through.
  const Cache::Widths recoloured =
      cache.widths(kSource, 2, cellsWithColor(platform::Color::srgb(0, 0, 1)), false, measure.function());
  EXPECT_EQ(measure.calls, 2);
  EXPECT_EQ(recoloured.minWidths.first(), 99);

  const Cache::Statistics after = cache.statistics();
  EXPECT_EQ(after.hits - before.hits, 1);
  EXPECT_EQ(after.misses - before.misses, 2);
  EXPECT_EQ(after.measurements - before.measurements, 2);
  EXPECT_EQ(after.bypasses, before.bypasses);
  EXPECT_EQ(after.entryCount - before.entryCount, 1) << "the same key is replaced, not added";
}

TEST(TableIntrinsicWidthCache, CellsItCannotKeepAreMeasuredEveryTime) {
  CountingMeasure measure;
  const auto red = platform::Color::srgb(1, 0, 0);
  // Each variant adds one attribute to cells that are otherwise cacheable, so that attribute alone
  // causes the bypass.
  Cache::Cells linked = cellsWithColor(red);
  linked[1][0].addAttribute(AttrKey::link, QUrl(QStringLiteral("https://example.org")), platform::Range(0, 3));
  Cache::Cells withToolTip = cellsWithColor(red);
  withToolTip[1][1].addAttribute(AttrKey::toolTip, QStringLiteral("tip"), platform::Range(0, 1));

  struct Case {
    const char* what;
    QString source;
    qsizetype columns;
    Cache::Cells cells;
    bool bypass;
  };
  // At the cost of 2 a character and 16 a column used further down, 131073 characters come to
  // 262146 and 16385 columns to 262160, both just above the 256 * 1024 = 262144 given to the
  // cache.
  const Case cases[] = {
      {"the flag", kSource, 2, cellsWithColor(red), true},
      {"a long source", QString(131073, u'x'), 2, cellsWithColor(red), false},
      {"too many columns", kSource, 16385, {}, false},
      {"a link", kSource, 2, linked, false},
      {"another attribute", kSource, 2, withToolTip, false},
  };
  for (const Case& c : cases) {
    // A new cache for each case starts its counters at zero, so they can be checked as absolute
    // numbers.
    Cache cache(128, 4 * 1024 * 1024, 256 * 1024);
    measure.columns = c.columns;
    // Asked twice because a kept entry would turn the second ask into a hit and leave only one
    // measurement.
    for (int i = 0; i < 2; ++i) cache.widths(c.source, c.columns, c.cells, c.bypass, measure.function());
    const Cache::Statistics statistics = cache.statistics();
    EXPECT_EQ(statistics.bypasses, 2) << c.what;
    EXPECT_EQ(statistics.measurements, 2) << c.what;
    EXPECT_EQ(statistics.entryCount, 0) << c.what;
  }
  // With room for zero entries nothing is kept, not even cells that the shared cache takes.
  Cache off(0, 4 * 1024 * 1024, 256 * 1024);
  measure.columns = 2;
  off.widths(kSource, 2, cellsWithColor(red), false, measure.function());
  EXPECT_EQ(off.statistics(), (Cache::Statistics{0, 0, 1, 1, 0, 0}));
}

TEST(TableIntrinsicWidthCache, CellsBeyondTheColumnCountAreNotCompared) {
  Cache cache(4, 1024 * 1024, 1024 * 1024);
  CountingMeasure measure;
  measure.columns = 1;
  Cache::Cells cells{{AttributedString(QStringLiteral("a")), AttributedString(QStringLiteral("extra"))}};
  cache.widths(kSource, 1, cells, false, measure.function());
  // The row has two cells but the table one column, so changing the second cell must still give a
  // hit.
  cells[0][1] = AttributedString(QStringLiteral("changed"));
  cache.widths(kSource, 1, cells, false, measure.function());
  EXPECT_EQ(measure.calls, 1);
}

TEST(TableIntrinsicWidthCache, EvictsInInsertionOrder) {
  CountingMeasure measure;
  measure.columns = 1;
  // The cells are empty in this test, so the source alone tells the entries apart.
  const auto source = [](int i) { return QStringLiteral("| table %1 |").arg(i); };
  Cache byCount(128, 4 * 1024 * 1024, 256 * 1024);
  for (int i = 0; i < 128; ++i) byCount.widths(source(i), 1, {}, false, measure.function());
  byCount.widths(source(0), 1, {}, false, measure.function());
  EXPECT_EQ(byCount.statistics().hits, 1);
  byCount.widths(source(128), 1, {}, false, measure.function());  // evicts the first, hit or not
  // Table 0 was the oldest entry and its hit did not renew it, so this ask misses. It goes in
  // again at the cost of table 1, which keeps the count at 128.
  byCount.widths(source(0), 1, {}, false, measure.function());
  EXPECT_EQ(byCount.statistics().hits, 1);
  EXPECT_EQ(byCount.statistics().entryCount, 128);

  // Each entry costs 2 × 400 + 16 for its source and column.
  Cache byCost(10, 2000, 2000);
  const auto big = [](QChar c) { return QString(400, c); };
  byCost.widths(big(u'a'), 1, {}, false, measure.function());
  byCost.widths(big(u'b'), 1, {}, false, measure.function());
  EXPECT_EQ(byCost.statistics().retainedCost, 2 * 816);
  // A third entry would bring the cost to 3 × 816 = 2448, above the limit of 2000, so the oldest
  // leaves although the count limit of 10 is far off.
  byCost.widths(big(u'c'), 1, {}, false, measure.function());
  EXPECT_EQ(byCost.statistics().entryCount, 2);
  EXPECT_EQ(byCost.statistics().retainedCost, 2 * 816);
  const int calls = measure.calls;
  // "b" has to be asked for before "a": the miss on "a" inserts it again and would push "b" out
  // first.
  byCost.widths(big(u'b'), 1, {}, false, measure.function());
  EXPECT_EQ(measure.calls, calls) << "the second stays";
  byCost.widths(big(u'a'), 1, {}, false, measure.function());
  EXPECT_EQ(measure.calls, calls + 1) << "the oldest went";
}

}  // namespace
}  // namespace nv
