// SPDX-License-Identifier: GPL-3.0-or-later
// The parser's TeX rewritten into the typesetter's subset, fed directly.
#include <gtest/gtest.h>

#include "MarkdownEngineLatex/Mhchem.h"

namespace nv {

namespace {

// One input and its result. A null `expected` differs from u" ": the first means no result at all,
// the second a result of one space.
struct Case {
  const char16_t* tex;
  const char16_t* expected;  // nullptr: the text does not read
};

// Uses EXPECT, so a case that fails does not keep the later ones from running.
void expectRewrites(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    const QString tex = QString::fromUtf16(c.tex);
    const std::optional<QString> rewritten = Mhchem::Rewriter::rewrite(tex);
    if (c.expected) {
      EXPECT_EQ(rewritten, std::optional(QString::fromUtf16(c.expected)))
          << qPrintable(tex) << " gave " << qPrintable(rewritten.value_or("(nothing)"));
    } else {
      // The message is only built when the check fails, and then `rewritten` holds a value, so
      // dereferencing it here is valid.
      EXPECT_EQ(rewritten, std::nullopt) << qPrintable(tex) << " gave " << qPrintable(*rewritten);
    }
  }
}

}  // namespace

// Phantoms leave a space, while other wrappers keep their content inside its braces, which is why
// "_{\smash[t]{2}}" ends as "_{{2}}". The lengths after "\raise" and "\lower" are dropped, and
// "\mathchoice" keeps the first of its four groups. "\color{red}" before a group yields that
// group; before a bare "x" it becomes a space, next to the one already written.
TEST(MhchemRewriter, WrappersGiveUpTheirContent) {
  expectRewrites({
      {uR"(\mathrm{H}{\vphantom{A}}_{\smash[t]{2}}\mathrm{O})", uR"(\mathrm{H}{ }_{{2}}\mathrm{O})"},
      {uR"(\hphantom {227})", u" "},
      {uR"(\llap{a}\rlap{b}\underbrace{c})", uR"({a}{b}{c})"},
      {uR"(\raise0.2em{x}\lower 1ex {y})", uR"({x}{y})"},
      {uR"({}\mathrel{\longrightarrow}{})", uR"({}\longrightarrow {})"},
      {uR"(\mathchoice{\textstyle\frac{1}{2}}{b}{c}{d})", uR"({\textstyle\frac{1}{2}})"},
      {uR"(\color{red}{x})", uR"({x})"},
      {uR"(\color{red}  {x})", uR"({x})"},
      {uR"(\color{red} x)", uR"(  x)"},
      {uR"(a\tripledash b)", uR"(a{\cdots} b)"},
      {uR"(123~\mathrm{kJ})", uR"(123\;\mathrm{kJ})"},
      {uR"(\mathrm{x}]\} \\ \, \frac{1}{2})", uR"(\mathrm{x}]\} \\ \, \frac{1}{2})"},
  });
}

// The width picks the space: from 4.5mu "\;", from 1.5mu "\,", and below that, negative widths
// included, a plain space. An em is 18mu, so 0.3em is 5.4mu and gives "\;". A length without
// digits also ends as a plain space, and its unit is two letters long: "\mkern abc" uses up "ab"
// and leaves "c".
TEST(MhchemRewriter, KernsBecomeFixedSpaces) {
  expectRewrites({
      {uR"(\mkern2mu)", uR"(\,)"},
      {uR"(\mkern0.3em)", uR"(\;)"},
      {uR"(\mkern1mu)", u" "},
      {uR"(\mkern4.5mu|\mkern1.5mu|\mkern1.49mu)", uR"(\;|\,| )"},
      {uR"(\mskip 0.25ex)", uR"(\,)"},
      {uR"(\mkern-1.5mu)", u" "},
      {uR"(\mkern+-mu)", u" "},
      {uR"(\mkern abc)", uR"( c)"},
  });
}

TEST(MhchemRewriter, Arrows) {
  expectRewrites({
      {uR"(\xrightarrow[below]{above})", uR"(\mhchemrightarrow^{above}_{below})"},
      {uR"(\xrightarrow[{\mathrm{b}}]{\mathrm{a}})", uR"(\mhchemrightarrow^{\mathrm{a}}_{{\mathrm{b}}})"},
      {uR"(\xrightarrow{})", uR"(\mhchemrightarrow)"},
      {uR"(\xleftarrow[]{})", uR"(\mhchemleftarrow)"},
      {uR"(\xleftrightarrow[b]{})", uR"(\mhchemleftrightarrow_{b})"},
      {uR"(\longrightleftharpoons \longRightleftharpoons \longLeftrightharpoons)",
       uR"(\rightleftharpoons \rightleftharpoons \rightleftharpoons)"},
      {uR"(\longleftrightarrows\longleftarrow)", uR"(\leftrightarrows\longleftarrow)"},
      {uR"(\overset{x}{\longrightarrow})", uR"(\mhchemrightarrow^{x})"},
      {u"\\overset{x}{ \t\\longleftrightarrow }", uR"(\mhchemleftrightarrow^{x})"},
      {uR"(\overset{x}{\longrightleftharpoons})", uR"(\mhchemrightleftharpoons^{x})"},
      {uR"(\overset{x}{\xrightarrow{}})", uR"(\mhchemrightarrow^{x})"},
      {uR"(\underset{x}{ ab })", uR"({ ab }_{x})"},
      {uR"(\underset{\mathrm{x}}{\longleftarrow})", uR"(\mhchemleftarrow_{\mathrm{x}})"},
  });
}

// Unbalanced braces or brackets, a lone backslash at the end and a missing group each void the
// whole text; no partial result comes back.
TEST(MhchemRewriter, TextThatDoesNotRead) {
  expectRewrites({
      {u"{a}}", nullptr},
      {u"{a", nullptr},
      {u"a\\", nullptr},
      {uR"(\vphantom x)", nullptr},
      {uR"(\mathchoice{a}{b}{c})", nullptr},
      {uR"(\smash[t{2})", nullptr},
      {uR"(\xrightarrow[a}]{b})", nullptr},
      {uR"(\overset{x})", nullptr},
  });
  // Braces nest 64 deep at most.
  const QString deepest = QString(64, u'{') + u'x' + QString(64, u'}');
  EXPECT_EQ(Mhchem::Rewriter::rewrite(deepest), deepest);
  // The extra pair makes 65 levels, one past the limit.
  EXPECT_EQ(Mhchem::Rewriter::rewrite(u'{' + deepest + u'}'), std::nullopt);
  // Optional arguments count toward the same depth, so the reading never
  // recurses without bound.
  const auto smashes = [](int levels) {
    QString text = "z";
    // Each round puts the text so far into a new bracket: two levels give
    // "\smash[\smash[z]{y}]{y}".
    for (int level = 0; level < levels; ++level) text = "\\smash[" + text + "]{y}";
    return text;
  };
  // Only the outermost group is left because bracket contents are dropped. They are still read,
  // though, as the failure at 65 levels shows.
  EXPECT_EQ(Mhchem::Rewriter::rewrite(smashes(64)), QString("{y}"));
  EXPECT_EQ(Mhchem::Rewriter::rewrite(smashes(65)), std::nullopt);
}

}  // namespace nv
