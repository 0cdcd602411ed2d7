// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QPainter>

#include "MarkdownEngine/services/EditorServices.h"
#include "MarkdownEngine/syntax/extensions/HighlightExtension.h"
#include "MarkdownEngine/syntax/model/AttributeKeys.h"
#include "MarkdownEngine/tables/MarkedCellText.h"
#include "MarkdownEngine/tables/TableCellContent.h"
#include "MarkdownEngine/tables/TableDisplayModel.h"
#include "MarkdownEngine/tables/TableSpokenText.h"
#include "Platform/text/TextAttachment.h"

namespace nv {
namespace {

using platform::AttributedString;
using platform::AttrKey;
using platform::Color;
using Pairs = std::vector<CellDisplayUnits::Pair>;

// Answers every formula with a 20 × 12 picture reaching 3 pt below the
// baseline, remembering what it was asked.
class CellFormulaRenderer final : public LatexRenderer {
 public:
  // Declines without recording, so a formula sent through this overload would show up as a missing
  // request and a missing picture.
  std::optional<LatexRenderResult> render(const QString&, double, const MarkdownEditorTheme&) override {
    return std::nullopt;
  }
  std::optional<LatexRenderResult> render(const QString& latex, LatexRenderMode mode, double fontSize,
                                          const MarkdownEditorTheme&) override {
    requests.push_back({latex, mode, fontSize});
    // The 3 is the depth below the baseline; the math test finds it again as an attachment
    // rectangle starting at y = -3.
    return LatexRenderResult{picture, QSizeF(20, 12), 3};
  }
  struct Request {
    QString latex;
    LatexRenderMode mode;
    double fontSize;
  };
  std::vector<Request> requests;
  // One shared picture for every result lets a test compare the attachment's picture with this
  // very reference. Its drawing function paints nothing.
  platform::PictureRef picture = platform::Picture::fromDrawing(QSizeF(20, 12), [](QPainter&, const QRectF&) {});
};

// Holds the arguments that prepareCells needs. The members are open so that a test can change the
// font or the extensions before it calls row().
struct CellContentFixture {
  QFont font{QStringLiteral("DejaVu Sans")};
  QFont codeFont{QStringLiteral("DejaVu Sans Mono")};
  MarkdownEditorTheme theme = MarkdownEditorTheme::defaults();
  Color codeBackground = Color::srgb(0.9, 0.9, 0.9);
  CellFormulaRenderer renderer;
  std::vector<MarkdownExtensionRef> extensions{std::make_shared<HighlightExtension>(std::nullopt)};
  // Active tokens are given in document offsets while carets count from the table's start, so a
  // nonzero location makes a mix-up of the two visible.
  qsizetype tableLocation = 100;

  CellContentFixture() {
    font.setPointSizeF(16);
    codeFont.setPointSizeF(15);
  }

  // Prepares one row of `source`: 0 the header, 1 and up the body rows.
  std::vector<MarkdownStyler::PreparedCell> row(const QString& source, qsizetype index, LatexRenderer& latex,
                                                const TokenList& active = {}) {
    // Dereferenced unchecked: the source must parse as a table, so it needs at least a header and
    // a delimiter row.
    const MarkdownStyler::ParsedTable table = *MarkdownStyler::parseTable(source);
    const MarkdownStyler::TableCarets carets = MarkdownStyler::tableCaretOffsets(source);
    // Body rows are stored without the header, so index 1 reads rows[0]. Texts and carets must be
    // taken from the same row, or the carets would belong to other cells. The empty range and the
    // last nullopt mean no marked text.
    return MarkdownStyler::prepareCells(index == 0 ? table.header : table.rows[index - 1],
                                        index == 0 ? carets.header : carets.rows[index - 1], index == 0, font, theme,
                                        codeBackground, latex, extensions, tableLocation, active, codeFont,
                                        platform::Range(0, 0), std::nullopt);
  }
  std::vector<MarkdownStyler::PreparedCell> row(const QString& source, qsizetype index, const TokenList& active = {}) {
    return row(source, index, renderer, active);
  }
};

QFont cellFontAt(const AttributedString& string, qsizetype index) {
  // A missing font comes back as a default QFont, so a test that wants to prove the absence of a
  // font has to ask attributesAt instead.
  return string.attributeValue<QFont>(AttrKey::font, index).value_or(QFont());
}
std::optional<Color> cellColorAt(const AttributedString& string, qsizetype index, AttrKey key) {
  return string.attributeValue<Color>(key, index);
}
// The pairs of text shown as written, where each unit covers just itself: ownPositions(0, 3) gives
// {0, 1}, {1, 2}, {2, 3}.
Pairs ownPositions(qsizetype from, qsizetype count) {
  Pairs pairs;
  for (qsizetype k = from; k < from + count; ++k) pairs.push_back({k, k + 1});
  return pairs;
}
MarkdownToken activeCodeToken(qsizetype location, qsizetype length) {
  return {MarkdownTokenKind::inlineCode(), platform::Range(location, length), {}, {}, {}};
}

const QString& sampleTableSource() {
  // The header cells start at offsets 0, 6 and 14 and the body cells at 27, 39 and 48. The caret
  // and token offsets in the tests rest on these, so a change to this text shifts them.
  static const QString source = u"*a* | **b** | `c`\n--|--|--\nx $a^2$ y | a<br>b | ==hi=="_qs;
  return source;
}

TEST(TableCellContent, HeaderCellsAreBoldAndKeepCodeInTheCodeFont) {
  CellContentFixture fixture;
  const auto header = fixture.row(sampleTableSource(), 0);
  ASSERT_EQ(header.size(), 3u);

  EXPECT_EQ(header[0].string.string(), u"a"_qs);
  EXPECT_TRUE(cellFontAt(header[0].string, 0).bold());
  EXPECT_TRUE(cellFontAt(header[0].string, 0).italic());
  // A pair is a source range inside the cell's text. The asterisk at 0 is hidden, so the visible
  // "a" covers 1..<2.
  EXPECT_EQ(header[0].units, (Pairs{{1, 2}}));
  // Carets also cover the hidden markers: one for each of the three source units, plus the end.
  EXPECT_EQ(header[0].carets, (QList<qsizetype>{0, 1, 2, 3}));

  EXPECT_EQ(header[1].string.string(), u"b"_qs);
  EXPECT_TRUE(cellFontAt(header[1].string, 0).bold());
  EXPECT_FALSE(cellFontAt(header[1].string, 0).italic());
  EXPECT_EQ(header[1].units, (Pairs{{2, 3}}));
  EXPECT_EQ(header[1].carets, (QList<qsizetype>{6, 7, 8, 9, 10, 11}));

  EXPECT_EQ(header[2].string.string(), u"c"_qs);
  // Comparing the whole font also rules out a bold added by the header.
  EXPECT_EQ(cellFontAt(header[2].string, 0), fixture.codeFont);
  EXPECT_EQ(cellColorAt(header[2].string, 0, AttrKey::backgroundColor), fixture.codeBackground);
  EXPECT_EQ(cellColorAt(header[2].string, 0, AttrKey::foregroundColor), fixture.theme.bodyText);
  EXPECT_EQ(header[2].units, (Pairs{{1, 2}}));
}

TEST(TableCellContent, BodyCellsTypesetMathBreakLinesAndHighlight) {
  CellContentFixture fixture;
  const auto body = fixture.row(sampleTableSource(), 1);
  ASSERT_EQ(body.size(), 3u);

  const AttributedString& math = body[0].string;
  EXPECT_EQ(math.string(), u"x \uFFFC y"_qs);
  // The formula "$a^2$" fills 2..<7 of the cell but shows as one object replacement character, so
  // nine source units become five display units.
  EXPECT_EQ(body[0].units, (Pairs{{0, 1}, {1, 2}, {2, 7}, {7, 8}, {8, 9}}));
  const auto attachment = math.attributeValue<platform::TextAttachmentRef>(AttrKey::attachment, 2);
  ASSERT_TRUE(attachment && *attachment);
  EXPECT_EQ((*attachment)->picture, fixture.renderer.picture);
  EXPECT_EQ((*attachment)->bounds, QRectF(0, -3, 20, 12));
  EXPECT_FALSE(math.attributesAt(2).contains(AttrKey::font));
  EXPECT_FALSE(math.attributesAt(2).contains(AttrKey::foregroundColor));
  EXPECT_EQ(math.attributeValue<QString>(attr::tableSpokenText(), 2), u"a^2"_qs);
  EXPECT_EQ(cellFontAt(math, 0), fixture.font);
  // The object character is spoken as the formula's LaTeX, not as a placeholder.
  EXPECT_EQ(MarkdownStyler::spokenText(math), u"x a^2 y"_qs);
  // Has to stop the test on failure, because the next lines index into the list.
  ASSERT_EQ(fixture.renderer.requests.size(), 1u);
  EXPECT_EQ(fixture.renderer.requests[0].latex, u"a^2"_qs);
  EXPECT_EQ(fixture.renderer.requests[0].mode, LatexRenderMode::inline_);
  EXPECT_EQ(fixture.renderer.requests[0].fontSize, 16);

  EXPECT_EQ(body[1].string.string(), u"a\nb"_qs);
  // The four characters of the break tag become one line feed that covers 1..<5.
  EXPECT_EQ(body[1].units, (Pairs{{0, 1}, {1, 5}, {5, 6}}));
  // The break's caret is the tag's first character.
  EXPECT_EQ(body[1].carets[body[1].units[1].start], 40);

  EXPECT_EQ(body[2].string.string(), u"hi"_qs);
  // The two equals signs in front are hidden, so "h" starts at 2.
  EXPECT_EQ(body[2].units, (Pairs{{2, 3}, {3, 4}}));
  EXPECT_EQ(cellColorAt(body[2].string, 0, AttrKey::backgroundColor), fixture.theme.highlightColor);
  EXPECT_FALSE(body[2].string.attributesAt(1).contains(attr::markdownBlockBackground()));
}

TEST(TableCellContent, FormulasShowTheirSourceWithoutARendering) {
  CellContentFixture fixture;
  // With no picture to place, the cell falls back to the formula's source, dollar signs included.
  NoOpLatexRenderer noRendering;
  const auto body = fixture.row(sampleTableSource(), 1, noRendering);
  EXPECT_EQ(body[0].string.string(), u"x $a^2$ y"_qs);
  EXPECT_EQ(body[0].units, ownPositions(0, 9));
  EXPECT_EQ(cellColorAt(body[0].string, 4, AttrKey::foregroundColor), fixture.theme.bodyText);
  EXPECT_EQ(MarkdownStyler::spokenText(body[0].string), u"x $a^2$ y"_qs);

  // A formula in the header is typeset at the base size too.
  fixture.row(u"$x$\n-"_qs, 0);
  // The row above used the other renderer, so this formula is the first request the fixture's
  // renderer sees.
  ASSERT_EQ(fixture.renderer.requests.size(), 1u);
  EXPECT_EQ(fixture.renderer.requests[0].fontSize, 16);
}

TEST(TableCellContent, EmphasisAccumulatesTraitsFromTheBaseFont) {
  CellContentFixture fixture;
  fixture.font.setWeight(QFont::Light);  // emphasis fonts take exactly their traits
  const auto body = fixture.row(u"h|h\n-|-\n*a **b** c*|**a *b* c**"_qs, 1);
  for (const auto& cell : body) {
    EXPECT_EQ(cell.string.string(), u"a b c"_qs);
    EXPECT_EQ(cell.units.size(), 5u);
  }
  EXPECT_EQ(body[0].units[0], (CellDisplayUnits::Pair{1, 2}));
  // In "*a **b** c*" the "b" follows one asterisk, "a", a space and two more asterisks, which puts
  // it at 5.
  EXPECT_EQ(body[0].units[2], (CellDisplayUnits::Pair{5, 6}));
  for (qsizetype c = 0; c < 2; ++c) {
    const QFont outer = cellFontAt(body[c].string, 0);
    const QFont inner = cellFontAt(body[c].string, 2);
    // Cell 0 has the italic span outside and cell 1 the bold one; the "b" at display index 2 lies
    // in both spans and must have both traits.
    EXPECT_EQ(outer.italic(), c == 0);
    EXPECT_EQ(outer.bold(), c == 1);
    EXPECT_TRUE(inner.italic() && inner.bold());
    EXPECT_EQ(inner.family(), fixture.font.family());
    EXPECT_EQ(inner.pointSizeF(), 16);
  }
}

TEST(TableCellContent, CodeSpanMarkersShowOnlyForAnOverlappingActiveToken) {
  CellContentFixture fixture;
  // `c` lies at 14..<17 of the table, so at 114..<117 of the document.
  const QString source = sampleTableSource();
  // A token that begins at 117, just where the span ends, does not overlap it, so the backticks
  // stay hidden.
  EXPECT_EQ(fixture.row(source, 0, {activeCodeToken(117, 4)})[2].string.string(), u"c"_qs);
  // Offset 116 is the closing backtick alone; touching one marker is enough to show both.
  const auto revealed = fixture.row(source, 0, {activeCodeToken(116, 1)})[2];
  EXPECT_EQ(revealed.string.string(), u"`c`"_qs);
  EXPECT_EQ(revealed.units, ownPositions(0, 3));
  // Units 0 and 2 are the backticks: they keep the code font but are muted and lie outside the
  // code background.
  for (qsizetype k : {0, 2}) {
    EXPECT_EQ(cellFontAt(revealed.string, k), fixture.codeFont);
    EXPECT_EQ(cellColorAt(revealed.string, k, AttrKey::foregroundColor), fixture.theme.mutedText);
    EXPECT_FALSE(revealed.string.attributesAt(k).contains(AttrKey::backgroundColor));
  }
  EXPECT_EQ(cellColorAt(revealed.string, 1, AttrKey::backgroundColor), fixture.codeBackground);
}

TEST(TableCellContent, CodeSpansAfterAnEscapedPipeMapThroughTheCarets) {
  CellContentFixture fixture;
  // Line 2 starts at 4: the backticks of `c` lie at 9 and 11, the space
  // before them at 8.
  const QString source = u"h\n-\na\\|b `c`"_qs;
  // The cell text has lost the backslash, so the closing backtick is unit 6 there. Adding 6 to the
  // row's start at 4 would give 10; only the caret list leads to the real offset 11.
  EXPECT_EQ(fixture.row(source, 1, {activeCodeToken(111, 1)})[0].string.string(), u"a|b `c`"_qs);
  // Plain counting would place the opening backtick at 8 and reveal the markers for a token that
  // covers just the space.
  EXPECT_EQ(fixture.row(source, 1, {activeCodeToken(108, 1)})[0].string.string(), u"a|b c"_qs);
}

TEST(TableCellContent, SourceConstructsShowAsWritten) {
  CellContentFixture fixture;
  const QString written = u"[l](u) ![i](s) [[w]] ![[e]] @note[x]{y} ==z=="_qs;
  fixture.extensions.clear();  // without the highlight extension its markers stay
  const QString source = u"h|h|h\n-|-|-\n"_qs + written + u"|\\*x| a \\| b"_qs;
  const auto body = fixture.row(source, 1);
  EXPECT_EQ(body[0].string.string(), written);
  EXPECT_EQ(body[0].units, ownPositions(0, written.size()));
  for (qsizetype k = 0; k < written.size(); ++k) {
    EXPECT_EQ(cellColorAt(body[0].string, k, AttrKey::foregroundColor), fixture.theme.bodyText) << k;
    EXPECT_FALSE(body[0].string.attributesAt(k).contains(AttrKey::backgroundColor)) << k;
  }
  // An escape drops the backslash.
  EXPECT_EQ(body[1].string.string(), u"*x"_qs);
  // The backslash at 0 has no unit, so the asterisk covers 1..<2.
  EXPECT_EQ(body[1].units, (Pairs{{1, 2}, {2, 3}}));
  // An escaped pipe is a plain pipe whose caret is the backslash.
  EXPECT_EQ(body[2].string.string(), u"a | b"_qs);
  EXPECT_EQ(body[2].units, ownPositions(0, 5));
  // The escaped pipe holds the last backslash of the source, which is why searching from the end
  // finds it.
  EXPECT_EQ(body[2].carets[body[2].units[2].start], source.lastIndexOf(u'\\'));
}

TEST(TableCellContent, EmptyAndMissingCellsGiveEmptyStrings) {
  CellContentFixture fixture;
  // Two cells but only one caret list, so the second cell stands for one the source row lacks.
  const auto cells = MarkdownStyler::prepareCells({QString(), QString()}, {{5}}, false, fixture.font, fixture.theme,
                                                  fixture.codeBackground, fixture.renderer, fixture.extensions, 0, {},
                                                  std::nullopt, platform::Range(0, 0), std::nullopt);
  ASSERT_EQ(cells.size(), 2u);
  // An empty cell keeps its single caret, so a position for it remains; the missing cell below has
  // none.
  EXPECT_EQ(cells[0], (MarkdownStyler::PreparedCell{AttributedString(), {}, {5}}));
  EXPECT_EQ(cells[1], (MarkdownStyler::PreparedCell{AttributedString(), {}, {}}));
}

TEST(TableCellContent, ExtensionAttributesCoverTheSpanOverItsChildren) {
  CellContentFixture fixture;
  const auto body = fixture.row(u"h\n-\n==*a* b=="_qs, 1);
  const AttributedString& cell = body[0].string;
  EXPECT_EQ(cell.string(), u"a b"_qs);
  // Units 2 and 4 are the hidden asterisks, which leaves a gap between the pairs for "a" and the
  // space.
  EXPECT_EQ(body[0].units, (Pairs{{3, 4}, {5, 6}, {6, 7}}));
  EXPECT_TRUE(cellFontAt(cell, 0).italic());
  EXPECT_FALSE(cellFontAt(cell, 2).italic());
  for (qsizetype k = 0; k < 3; ++k)
    EXPECT_EQ(cellColorAt(cell, k, AttrKey::backgroundColor), fixture.theme.highlightColor) << k;
}

TEST(TableCellContent, MarkedTextLendsItsAttributesToTheUnitsItCovers) {
  CellContentFixture fixture;
  AttributedString marked(u"bc"_qs);
  // Underline serves as the attribute to look for, since the other attributes checked in these
  // tests come from styling.
  marked.addAttribute(AttrKey::underlineStyle, 1, platform::Range(0, 2));
  // Row "ab|bc" at 8: the marked "bc" covers the source 11..<13.
  const QString source = u"h|h\n-|-\nab|bc"_qs;
  const MarkdownStyler::TableCarets carets = MarkdownStyler::tableCaretOffsets(source);
  // Called directly because row() passes no marked text. Without a table location the range
  // 11..<13 counts from the table's start, as the carets do.
  const auto cells = MarkdownStyler::prepareCells(
      {u"ab"_qs, u"bc"_qs}, carets.rows[0], false, fixture.font, fixture.theme, fixture.codeBackground,
      fixture.renderer, fixture.extensions, 0, {}, std::nullopt, platform::Range(11, 2), marked);
  EXPECT_FALSE(cells[0].string.attributesAt(1).contains(AttrKey::underlineStyle));
  EXPECT_EQ(cells[1].string.attributeValue<int>(AttrKey::underlineStyle, 0), 1);
  EXPECT_EQ(cells[1].string.attributeValue<int>(AttrKey::underlineStyle, 1), 1);
  // The cell's own font survives: the overlay adds the underline without replacing what is there.
  EXPECT_EQ(cells[1].string.attributeValue<QFont>(AttrKey::font, 1), fixture.font);

  const AttributedString plain(u"x"_qs);
  // The marked range 20..<22 misses the carets 0 and 1, so the string comes back unchanged. The
  // next call starts at 0 but has no carets to map through, with the same outcome.
  EXPECT_EQ(MarkdownStyler::overlayMarkedAttributes(20, 2, marked, plain, {{0, 1}}, {0, 1}), plain);
  EXPECT_EQ(MarkdownStyler::overlayMarkedAttributes(0, 2, marked, plain, {{0, 1}}, {}), plain);
}

TEST(TableCellContent, DeeplyNestedEmphasisRendersWithoutExhaustingTheStack) {
  CellContentFixture fixture;
  constexpr int levels = 100000;
  QString cell;
  // Each "*a " opens a span that is closed only by a matching " c*" after the "b", so the spans
  // nest 100000 deep. Code that recursed once per level could run out of stack here.
  for (int i = 0; i < levels; ++i) cell += u"*a "_qs;
  cell += u'b';
  for (int i = 0; i < levels; ++i) cell += u" c*"_qs;
  const auto cells =
      MarkdownStyler::prepareCells({cell}, {}, false, fixture.font, fixture.theme, fixture.codeBackground,
                                   fixture.renderer, {}, 0, {}, std::nullopt, platform::Range(0, 0), std::nullopt);
  // Every marker is hidden, every other unit drawn.
  EXPECT_EQ(cells[0].string.length(), cell.size() - 2 * levels);
  // Of the 600001 source units 200000 are asterisks, which leaves 400001 drawn, each with its own
  // pair.
  EXPECT_EQ(qsizetype(cells[0].units.size()), cells[0].string.length());
  // Each level puts two visible units, "a" and a space, before the "b", so this index is the
  // innermost character.
  EXPECT_TRUE(cellFontAt(cells[0].string, 2 * levels).italic());
}

TEST(TableCellContent, MutedTableColorIsFixedForTheAppearance) {
  MarkdownEditorTheme theme = MarkdownEditorTheme::defaults();
  // A system color resolves differently by appearance, which is what the function has to settle.
  theme.mutedText = Color::system(platform::SystemColor::secondaryLabelColor);
  for (const platform::Appearance appearance : {platform::Appearance::light, platform::Appearance::dark}) {
    const Color muted = MarkdownStyler::mutedTableColor(theme, appearance, 0.25);
    EXPECT_FALSE(muted.isSystem());
    EXPECT_DOUBLE_EQ(muted.alphaComponent(), 0.25);
    QColor expected = theme.mutedText.resolved(appearance);
    expected.setAlphaF(0.25);
    // Resolved as light in both passes: in the dark pass a color that still followed the
    // appearance would give the light value and fail.
    EXPECT_EQ(muted.resolved(platform::Appearance::light).rgba(), expected.rgba());
  }
}

}  // namespace
}  // namespace nv
