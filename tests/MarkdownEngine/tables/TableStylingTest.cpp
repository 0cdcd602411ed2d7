// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>

#include "MarkdownEngine/styling/AttributeKeys.h"
#include "MarkdownEngine/styling/LayoutBridge.h"
#include "MarkdownEngine/styling/MarkdownStyler.h"
#include "MarkdownEngine/tables/TableHitMap.h"
#include "MarkdownEngine/tables/TableStyling.h"
#include "tests/support/PictureStylingContext.h"
#include "tests/support/RestyleFixture.h"

namespace nv {
namespace {

using platform::Range;

// The header line takes 26 characters and the delimiter row 14, so the body starts at offset 40.
// Tests rely on this and on the code span being in the middle column of the first body row.
const QString& tableStylingFirstTable() {
  static const QString text =
      QStringLiteral("| Left | Center | Right |\n|:--|:-:|--:|\n| a | `code` | c |\n| d | e | f |\n");
  return text;
}
// Every header is one long word. A column does not shrink below its longest word, so wrapping
// cannot bring this table down to the width of the view.
const QString& tableStylingWideTable() {
  static const QString text = QStringLiteral(
      "| Incomprehensibilities | Counterrevolutionaries | Uncharacteristically | Internationalisation |"
      " Disproportionately |\n|---|---|---|---|---|\n| 1 | 2 | 3 | 4 | 5 |\n");
  return text;
}

// A document of a 3 × 2 table, a header-only table, a table sharing its
// paragraph with text and a table wider than the column, twice.
struct TableDocument {
  QString text;
  qsizetype first = 0, headerOnly = 0, shared = 0, wide = 0, wideAgain = 0;
  TableDocument() {
    // Appends a part and answers the offset where it starts. Each table ends in a line break, so
    // the lone "\n" added after it makes the blank line that separates it from the next.
    const auto add = [&](const QString& part) {
      const qsizetype at = text.size();
      text += part;
      return at;
    };
    first = add(tableStylingFirstTable());
    add("\n");
    headerOnly = add("| Only | Header |\n|---|---|\n");
    add("\n");
    // The quote marker is added on its own so that shared points at the table's first pipe and not
    // at the marker.
    add("> ");
    shared = add("| x | y |\n> |---|---|\n> | 1 | 2 |\n");
    add("\n");
    wide = add(tableStylingWideTable());
    add("\n");
    wideAgain = add(tableStylingWideTable());
  }
};

class TableStylingTest : public test::RestyleTest {
 protected:
  void SetUp() override {
    RestyleTest::SetUp();
    MarkdownStyler::installTableStyling();
    // The width available to the tables comes from the view, so it is resized, and given a turn,
    // before anything is styled. A later change of width needs the same two steps.
    view->resize(700, 600);
    testwait::turn();
    bridge = std::make_shared<LayoutBridge>(&view->layoutManager());
  }
  // Restyles the whole document with the tokens at `active` revealed.
  std::vector<Range> restyleDocument(const QSet<qsizetype>& active = {}, bool tablesOnly = false) {
    // Setting the text only when it differs lets a second restyle run over unchanged text, which
    // the cache test depends on.
    if (view->string() != document.text) setText(document.text);
    const auto [font, style] = baseParagraphStyle(u"DejaVu Sans", 15, configuration);
    return restyleRanges(*view, bridge, {Range(0, document.text.size())}, font, style, -1, Range(0, 0), active,
                         wikiLinkID, nullptr, nullptr, nullptr, configuration, std::nullopt, tablesOnly);
  }
  // Null where the character carries no picture, as in a table that keeps its source.
  platform::PictureRef pictureAt(qsizetype i) const { return attr::latexRenderedImageIn(at(i)); }
  QVariant sourceIDAt(qsizetype i) const { return at(i).value(attr::scrollableBlockSourceID()); }

  TableDocument document;
  std::shared_ptr<LayoutBridge> bridge;
};

TEST_F(TableStylingTest, TablesStandingAloneBecomePicturesWithHitMaps) {
  restyleDocument();
  for (const qsizetype table : {document.first, document.headerOnly, document.wide}) {
    const platform::PictureRef picture = pictureAt(table);
    ASSERT_TRUE(picture) << table;
    const TableHitMapRef hitMap = attr::tableHitMapIn(at(table));
    ASSERT_TRUE(hitMap) << table;
    // The attribute and the picture lead to the same hit map object, not to two equal ones.
    EXPECT_EQ(hitMap.get(), tableHitMap(picture).get());
    // Spots count from the table's start, so the table's offset is added to reach the document.
    // None may land on a line break, which belongs to no cell.
    for (const TableHitMap::Spot& spot : hitMap->spots()) {
      EXPECT_GE(spot.source, 0);
      EXPECT_LT(table + spot.source, document.text.size());
      EXPECT_NE(document.text[table + spot.source], u'\n');
    }
    EXPECT_TRUE(hiddenAt(table + 3)) << table;
    // Only the wide table may carry a natural width; on the others it would make them scrollable
    // blocks.
    EXPECT_FALSE(attr::scrollableBlockNaturalWidthIn(at(table)).has_value() && table != document.wide);
  }
  // "a" is the first spot of the first body row.
  const TableHitMapRef first = attr::tableHitMapIn(at(document.first));
  // Starting 40 characters in skips the header and delimiter rows, so the match is the "a" at
  // offset 42 of the table. Cell 3 is row 1, column 0 of three columns.
  const qsizetype a = document.text.indexOf(u'a', document.first + 40);
  EXPECT_EQ(first->spots()[first->cells()[3].spots.location].source, a - document.first);

  // The table sharing its paragraph keeps its source.
  EXPECT_FALSE(pictureAt(document.shared));
  EXPECT_FALSE(hiddenAt(document.shared + 2));

  // The wide table is a scrollable block.
  const QSizeF wide = pictureAt(document.wide)->size();
  EXPECT_EQ(attr::scrollableBlockNaturalWidthIn(at(document.wide)), wide.width());
  EXPECT_EQ(attr::scrollableBlockTotalHeightIn(at(document.wide)), wide.height() + 14);
  EXPECT_TRUE(sourceIDAt(document.wide).isValid());
}

TEST_F(TableStylingTest, UnchangedTablesComeFromTheCache) {
  restyleDocument();
  // The count runs on across tests, so only its growth from here is compared.
  const qint64 drawn = MarkdownStyler::renderedTableImageCount();
  const platform::PictureRef first = pictureAt(document.first);
  restyleDocument();
  EXPECT_EQ(MarkdownStyler::renderedTableImageCount(), drawn);
  EXPECT_EQ(pictureAt(document.first), first);

  // Identical tables share one picture under different identifiers.
  EXPECT_EQ(pictureAt(document.wide), pictureAt(document.wideAgain));
  // The two blocks share a picture, so the identifier is what keeps them apart.
  EXPECT_NE(sourceIDAt(document.wide).toLongLong(), sourceIDAt(document.wideAgain).toLongLong());

  // The caret inside the code span shows its backticks in that one table.
  const MarkdownStyler::StylingContext parsed = test::pictureStylingContext(document.text);
  // Active tokens are given by their index in the parse. The document has a single code span, so
  // the loop finds exactly that one.
  qsizetype code = -1;
  for (qsizetype i = 0; i < parsed.tokens.size(); ++i) {
    if (parsed.tokens[i].kind.tag() == MarkdownTokenKind::Tag::inlineCode) code = i;
  }
  restyleDocument({code});
  EXPECT_EQ(MarkdownStyler::renderedTableImageCount(), drawn + 1);
  const TableHitMapRef revealed = attr::tableHitMapIn(at(document.first));
  ASSERT_TRUE(revealed);
  // Cell 4 is row 1, column 1: 1 × 3 + 1.
  EXPECT_EQ(revealed->cells()[4].text, QStringLiteral("`code`"));
  restyleDocument();
  EXPECT_EQ(pictureAt(document.first), first) << "the plain picture is still cached";

  // A new width draws every table again.
  view->resize(650, 600);
  testwait::turn();
  restyleDocument();
  // Three and not four: the two wide tables share one drawing, and the quoted table gets none.
  EXPECT_EQ(MarkdownStyler::renderedTableImageCount(), drawn + 1 + 3);
}

TEST_F(TableStylingTest, ScopeAndMarkedTextLimitTheTablesTouched) {
  setText(document.text);
  MarkdownStyler::StylingContext context = test::pictureStylingContext(document.text);
  context.layoutBridge = std::make_shared<LayoutBridge>(&view->layoutManager());
  // Null when no run carries a picture, so callers assert on the plain picture before comparing
  // others with it.
  const auto picture = [](const AttributeRuns& runs) {
    const AttributeRun* run = test::renderedPictureRun(runs);
    return run ? attr::latexRenderedImageIn(run->attributes) : nullptr;
  };

  // Five characters inside the header-only table are enough to style it, while no run may reach
  // into the tables before or after it.
  context.scopeBounds = std::make_pair(document.headerOnly, document.headerOnly + 5);
  const AttributeRuns scoped = MarkdownStyler::styleTables(context);
  ASSERT_FALSE(scoped.empty());
  for (const AttributeRun& run : scoped) {
    EXPECT_GE(run.range.location, document.headerOnly - 1);
    EXPECT_LE(run.range.end(), document.shared);
  }
  context.scopeBounds = std::make_pair(document.first, document.first + 5);
  const platform::PictureRef plain = picture(MarkdownStyler::styleTables(context));
  ASSERT_TRUE(plain);

  // Composition inside a cell is drawn in the picture; one reaching beyond
  // the table is left out.
  view->setSelectedRange(Range(document.first + 2, 0));
  // The composition replaces "Le" with the same "Le", so every offset in the document stays valid
  // and the marked range is the only thing that can change the picture.
  view->setMarkedText(platform::AttributedString(QStringLiteral("Le")), Range(2, 0), Range(document.first + 2, 2));
  ASSERT_TRUE(view->hasMarkedText());
  context.nsText = view->string();
  EXPECT_NE(picture(MarkdownStyler::styleTables(context)), plain);
  view->unmarkText();
  view->setString(document.text);
  view->setSelectedRange(Range(document.headerOnly - 3, 0));
  // These four characters are the first table's last pipe, two line breaks and the next table's
  // first pipe. The marked range thus overlaps the first table without lying within it, and the
  // text is again unchanged.
  view->setMarkedText(platform::AttributedString(QStringLiteral("|\n\n|")), Range(4, 0),
                      Range(document.headerOnly - 3, 4));
  ASSERT_TRUE(view->hasMarkedText());
  ASSERT_EQ(view->string(), document.text);
  EXPECT_EQ(picture(MarkdownStyler::styleTables(context)), plain);
}

TEST_F(TableStylingTest, TablesOnlyRestyleAnswersTheWideTablesAnchors) {
  restyleDocument();
  // Each wide table answers with one character at its start, in document order; narrow tables
  // answer nothing.
  EXPECT_EQ(restyleDocument({}, true), (std::vector<Range>{Range(document.wide, 1), Range(document.wideAgain, 1)}));
}

TEST(TableWideTest, AllowsRoundingDifferences) {
  // Moves a value up by the given number of adjacent doubles. Eight steps still count as equal and
  // nine do not. Around zero the steps are the smallest doubles there are, so neither a fixed nor
  // a purely relative tolerance would pass both pairs of checks.
  const auto ulps = [](double value, int count) {
    for (int i = 0; i < count; ++i) value = std::nextafter(value, 1e9);
    return value;
  };
  EXPECT_FALSE(MarkdownStyler::isWideTable(500, 500));
  EXPECT_FALSE(MarkdownStyler::isWideTable(ulps(500, 8), 500));
  EXPECT_TRUE(MarkdownStyler::isWideTable(ulps(500, 9), 500));
  EXPECT_FALSE(MarkdownStyler::isWideTable(400, 500));
  EXPECT_FALSE(MarkdownStyler::isWideTable(ulps(0, 8), 0));
  EXPECT_TRUE(MarkdownStyler::isWideTable(ulps(0, 9), 0));
}

TEST(TableStyleKeys, ColourKeysAndWidthsAreExact) {
  // Red, green, blue and alpha in that order, each with four decimals.
  EXPECT_EQ(MarkdownStyler::colorKey(platform::Color::srgb(1, 0.5, 0.25, 0.125), platform::Appearance::light),
            QStringLiteral("1.0000,0.5000,0.2500,0.1250"));
  MarkdownStyler::StylingContext context = test::pictureStylingContext(QString());
  EXPECT_EQ(MarkdownStyler::availableTableWidth(context), 500);
  const QString light = MarkdownStyler::tableStyleKey(context, platform::Appearance::light);
  EXPECT_EQ(MarkdownStyler::tableStyleKey(context, platform::Appearance::light), light);
  EXPECT_NE(MarkdownStyler::tableStyleKey(context, platform::Appearance::dark), light);
  // A theme colour has to change the key too, or a table drawn in the old colour would pass for up
  // to date.
  context.configuration.theme.mutedText = platform::Color::srgb(0.1, 0.2, 0.3);
  EXPECT_NE(MarkdownStyler::tableStyleKey(context, platform::Appearance::light), light);
}

}  // namespace
}  // namespace nv
