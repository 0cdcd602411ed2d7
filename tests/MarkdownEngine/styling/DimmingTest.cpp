// SPDX-License-Identifier: GPL-3.0-or-later
// Unfinished link syntax in the restyled view: bracket pieces muted, the
// text between them faded, and what must never be dimmed left alone.
#include <gtest/gtest.h>

#include "MarkdownEngine/styling/MarkdownASTStyler.h"
#include "MarkdownEngine/styling/RangeCollectors.h"
#include "MarkdownEngine/syntax/model/BlockNode.h"
#include "MarkdownEngine/syntax/tree/SyntaxTree.h"
#include "tests/support/GrowthRatio.h"
#include "tests/support/RestyleFixture.h"

namespace nv {
namespace {

using platform::Color;
using platform::Range;

class Dimming : public test::RestyleTest {
 protected:
  // One letter a character: 'm' muted, 'f' faded, '-' neither.
  QString shades(const QString& text) {
    restyle(text, -1);
    const Color faded = configuration.theme.incompleteLink.withAlphaComponent(configuration.link.incompleteLinkAlpha);
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
      const Color color = colorAt(i);
      result += color == configuration.theme.mutedText ? u'm' : color == faded ? u'f' : u'-';
    }
    return result;
  }
};

TEST_F(Dimming, UnfinishedLinksAreDimmedPieceByPiece) {
  const struct {
    const char16_t* text;
    const char16_t* shades;
  } cases[] = {
      {u"[]", u"mm"},
      {u"[[]]", u"mmmm"},
      {u"a [word", u"--mffff"},
      {u"a [word\r\n", u"--mffff--"},       // the scope ends with its line
      {u"a [word\nnext", u"------------"},  // not at the scope's end
      {u"[word] more", u"mffffm-----"},
      {u"x [word](", u"--mffffmm"},
      {u"x [word]()", u"--mffffmmm"},
      {u"x [word](dest", u"--mffffmmffff"},
      {u"a[^1] b", u"-mffm--"},     // a footnote reference is bracketed text
      {u"[\u0301a] x", u"fffm--"},  // a bracket with a mark on it is no bracket
  };
  for (const auto& c : cases) {
    const QString text = QString::fromUtf16(c.text);
    EXPECT_EQ(shades(text), QString::fromUtf16(c.shades)) << text.toStdString();
  }
}

TEST_F(Dimming, PastItsFirstThousandPiecesALineIsDimmedAStretchAtATime) {
  const struct {
    const char* unit;
    const char16_t* piecewise;
    const char16_t* end;
  } cases[] = {{"[a](", u"mfmm", u"ffff"}, {"[a] ", u"mfm-", u"fff-"}};
  for (const auto& c : cases) {
    const QString line = QString::fromLatin1(c.unit).repeated(1000);
    const QString shaded = shades(line);
    EXPECT_TRUE(shaded.startsWith(QString::fromUtf16(c.piecewise).repeated(300))) << c.unit;
    EXPECT_TRUE(shaded.endsWith(QString(1000, u'f') + QString::fromUtf16(c.end))) << c.unit;
  }
  // Each line has its own thousand pieces.
  const QString twoLines =
      shades(QStringLiteral("[a] ").repeated(1000) + u'\n' + QStringLiteral("[a] ").repeated(1000));
  EXPECT_TRUE(twoLines.mid(4001).startsWith(QStringLiteral("mfm-").repeated(300)));

  // A line of a hundred thousand is about a thousand runs.
  for (const char* unit : {"[a](", "[a] "}) {
    MarkdownASTStyler::Ctx ctx;
    ctx.ns = QString::fromLatin1(unit).repeated(100000);
    AttributeRuns runs;
    MarkdownASTStyler::dimIncompleteLinkSyntax(ctx, {}, {}, runs);
    EXPECT_LE(runs.size(), 1100u) << unit;
  }
}

TEST_F(Dimming, LinksCodeBoxesCalloutsAndFrontMatterAreNeverDimmed) {
  for (const char16_t* text : {u"a [b](c) d", u"a [[wiki]] d", u"- [ ] task\n- [x] done", u"> [!NOTE] Title\n> body",
                               u"a `[code]` b", u"```\n[code]\n```\n", u"---\ntitle: [x]\n---\nbody"}) {
    const QString shaded = shades(QString::fromUtf16(text));
    EXPECT_FALSE(shaded.contains(u'f')) << QString::fromUtf16(text).toStdString() << " " << shaded.toStdString();
  }
}

TEST_F(Dimming, ScopesWithoutAnOpeningBracketProduceNoRuns) {
  MarkdownASTStyler::Ctx ctx;
  ctx.ns = QStringLiteral("one] two (three)\n[four");
  ctx.scopedRanges = std::vector<Range>{Range(0, 17)};
  AttributeRuns runs;
  MarkdownASTStyler::dimIncompleteLinkSyntax(ctx, {}, {}, runs);
  EXPECT_TRUE(runs.empty());
  ctx.scopedRanges = std::vector<Range>{Range(17, 5)};
  MarkdownASTStyler::dimIncompleteLinkSyntax(ctx, {}, {}, runs);
  EXPECT_EQ(runs.size(), 2u);
}

// Every unfinished link of a note checked against every code span and link
// would make eight times the line take sixty-four times as long.
TEST(DimmingGrowth, EightTimesTheMatchesAndCodeSpansTakeAboutEightTimesAsLong) {
  const auto dimmingOf = [](int repeats) {
    MarkdownASTStyler::Ctx ctx;
    ctx.ns = QStringLiteral("[a] `c` [l](u)\n").repeated(repeats);
    std::vector<Range> code;
    std::vector<Range> links;
    for (int i = 0; i < repeats; ++i) {
      code.emplace_back(i * 15 + 4, 3);
      links.emplace_back(i * 15 + 8, 6);
    }
    return [ctx = std::move(ctx), code = std::move(code), links = std::move(links), repeats] {
      AttributeRuns runs;
      MarkdownASTStyler::dimIncompleteLinkSyntax(ctx, code, links, runs);
      EXPECT_EQ(runs.size(), size_t(repeats) * 3);  // "[", "a", "]" of each
    };
  };
  const auto smaller = dimmingOf(2000);
  const auto larger = dimmingOf(16000);
  // Linear is 8, quadratic 64; a ratio past half of quadratic is measured
  // again, as a busy moment can slow one measure of linear work.
  double ratio = 0;
  for (int attempt = 0; attempt < 3 && !(ratio > 0 && ratio < 32.0); ++attempt)
    ratio = test::growthRatio(smaller, larger, 5);
  EXPECT_LT(ratio, 32.0);
}

TEST(RangeCollectors, CollectCodeLinksBoxesCalloutsAndFrontMatterInOrder) {
  const QString text = QStringLiteral(
      "---\na: b\n---\n*x `c` [l](u) [[w]]*\n- [ ] t `d`\n\n> [!TIP] hi\n> [!NOTE] no\n\n"
      "  > [!warning]\n\n>> [!NOTE] nested\n\n```\ncode\n```\n");
  MarkdownASTStyler::Ctx ctx;
  ctx.ns = text;
  for (const MarkdownExtensionRef& extension : test::builtInExtensions())
    ctx.extensionsByID.insert(extension->id(), extension);
  const std::vector<BlockNode> ast = buildBlockNodes(text, std::nullopt, std::nullopt, test::builtInRegistry());
  const auto slices = [&](const std::vector<Range>& ranges) {
    QStringList found;
    for (const Range& range : ranges) found << text.mid(range.location, range.length);
    return found;
  };
  EXPECT_EQ(slices(MarkdownASTStyler::codeRanges(ast)), (QStringList{"`c`", "`d`", "```\ncode\n```\n"}));
  EXPECT_EQ(slices(MarkdownASTStyler::linkRanges(ast)), (QStringList{"[l](u)", "[[w]]"}));
  EXPECT_EQ(slices(MarkdownASTStyler::taskCheckboxRanges(ast)), (QStringList{"[ ]"}));
  EXPECT_EQ(slices(MarkdownASTStyler::calloutHeaderRanges(ast, text)), (QStringList{"[!TIP]", "[!warning]"}));
  EXPECT_EQ(slices(MarkdownASTStyler::frontMatterRanges(ast, ctx)), (QStringList{"---\na: b\n---\n"}));
  EXPECT_TRUE(MarkdownASTStyler::frontMatterRanges(std::vector<BlockNode>(ast.begin() + 1, ast.end()), ctx).empty());
}

}  // namespace
}  // namespace nv
