// SPDX-License-Identifier: GPL-3.0-or-later
// Physics macros expanded into plain TeX: the replacement texts, argument
// parsing, what is left as written, and the depth and size bounds.
#include <gtest/gtest.h>

#include "MarkdownEngineLatex/PhysicsMacros.h"

namespace nv {

namespace {

// One formula and the exact text it must become. When both are the same, the macro call is
// expected to stay as written.
struct Expansion {
  const char16_t* input;
  const char16_t* expected;
};

// Compares the whole output, so spaces and braces around an expansion count too. The input is
// printed on failure, since all cases share one check.
void expectExpansions(std::initializer_list<Expansion> cases) {
  for (const Expansion& c : cases) {
    const QString input = QString::fromUtf16(c.input);
    EXPECT_EQ(PhysicsMacros::expand(input), QString::fromUtf16(c.expected)) << qPrintable(input);
  }
}

// `macro` wrapped `levels` times around "x", as "\abs{\abs{x}}".
QString nested(const QString& macro, int levels) {
  // The opening part is joined into one string before it is repeated, so each level gets its own
  // backslash, name and brace.
  return QString(u'\\' + macro + u'{').repeated(levels) + u'x' + QString(u'}').repeated(levels);
}

}  // namespace

// The sizes are fixed numbers, so adding or removing a macro means changing them here as well.
TEST(PhysicsMacros, TablesHoldEveryMacro) {
  EXPECT_EQ(PhysicsMacros::syntaxTable().size(), 28);
  EXPECT_EQ(PhysicsMacros::vectorOperators().size(), 6);
  EXPECT_EQ(PhysicsMacros::operatorNames().size(), 4);
  EXPECT_EQ(PhysicsMacros::quantityDelimiters().size(), 7);
  EXPECT_EQ(PhysicsMacros::matrixEnvironments().size(), 4);
  // Compares the whole entry. The derivative cases below use this macro with a star, with an order
  // in brackets, and with one to three groups.
  EXPECT_EQ(PhysicsMacros::syntaxTable().value("pdv"), (PhysicsMacros::Syntax{true, true, 1, 2, false}));
}

// A single group is the variable, and with two the function comes first. Two variables raise the
// order to 2 by themselves, as in "\pdv{f}{x}{y}", unless a bracket such as "[3]" sets it. The
// star swaps the fraction for a slash. Spaces and line breaks between arguments are skipped. "\dd"
// needs no group, but an unclosed bracket leaves the call as written.
TEST(PhysicsMacros, Derivatives) {
  expectExpansions({
      {uR"(\dv{f}{x})", uR"(\frac{\mathrm{d}f}{\mathrm{d}x})"},
      {uR"(\dv*{f}{x})", uR"(\mathrm{d}f/\mathrm{d}x)"},
      {uR"(\dv[2]{f}{x})", uR"(\frac{\mathrm{d}^{2}f}{\mathrm{d}x^{2}})"},
      {uR"(\dv{x})", uR"(\frac{\mathrm{d}}{\mathrm{d}x})"},
      {uR"(\dv {f}
{x})",
       uR"(\frac{\mathrm{d}f}{\mathrm{d}x})"},
      {u"\\dv{f}\r\n{x}", uR"(\frac{\mathrm{d}f}{\mathrm{d}x})"},
      {uR"(\pdv{f}{x}{y})", uR"(\frac{\partial^{2}f}{\partial x\partial y})"},
      {uR"(\pdv{f}{x})", uR"(\frac{\partial f}{\partial x})"},
      {uR"(\pdv[3]{f}{x}{y})", uR"(\frac{\partial^{3}f}{\partial x\partial y})"},
      {uR"(\pdv*{x})", uR"(\partial/\partial x)"},
      {uR"(\pdv{}{x})", uR"(\frac{\partial}{\partial x})"},
      {uR"(\dd)", uR"(\mathrm{d})"},
      {uR"(\dd x)", uR"(\mathrm{d} x)"},
      {uR"(\dd[3]{x})", uR"(\mathrm{d}^{3}x)"},
      {uR"(\dd[3)", uR"(\dd[3)"},
      {uR"(\dv[2{f}{x})", uR"(\dv[2{f}{x})"},
  });
}

// "\qty" takes its delimiter from the next character, after optional spaces, and finds the partner
// by counting: in "(a(b)c)" the inner pair is passed over. A ")" inside braces or after a
// backslash does not close it, and a stray "}" ends the search without a match. "\abs" accepts
// only a braced group, so "\abs x" stays, as does "\comm" with one group instead of two.
TEST(PhysicsMacros, BracketsAndQuantities) {
  expectExpansions({
      {uR"(\abs{x})", uR"(\left|x\right|)"},
      {uR"(\abs x)", uR"(\abs x)"},
      {uR"(\norm{v})", uR"(\left\|v\right\|)"},
      {uR"(\qty(a))", uR"(\left(a\right))"},
      {uR"(\qty{a})", uR"(\left\{a\right\})"},
      {uR"(\qty[a])", uR"(\left[a\right])"},
      {uR"(\qty|a|)", uR"(\left|a\right|)"},
      {uR"(\qty a)", uR"(\qty a)"},
      {uR"(\qty (a(b)c))", uR"(\left(a(b)c\right))"},
      {uR"(\qty(a{)}b))", uR"(\left(a{)}b\right))"},
      {uR"(\qty(a\)b))", uR"(\left(a\)b\right))"},
      {uR"(\qty(a}))", uR"(\qty(a}))"},
      {uR"(\qty(a)", uR"(\qty(a)"},
      {uR"(\pqty{a})", uR"(\left(a\right))"},
      {uR"(\bqty{a})", uR"(\left[a\right])"},
      {uR"(\Bqty{a})", uR"(\left\{a\right\})"},
      {uR"(\vqty{a})", uR"(\left|a\right|)"},
      {uR"(\eval{x}_0^1)", uR"(\left.x\right|_0^1)"},
      {uR"(\order{x^2})", uR"(\mathcal{O}\left(x^2\right))"},
      {uR"(\comm{A}{B})", uR"(\left[A,B\right])"},
      {uR"(\acomm{A}{B})", uR"(\left\{A,B\right\})"},
      {uR"(\pb{A}{B})", uR"(\left\{A,B\right\})"},
      {uR"(\comm{A})", uR"(\comm{A})"},
  });
}

// A missing second group has its own meaning: "\braket" and "\ketbra" use the first one twice,
// while "\expval" drops the state and puts the operator alone in angle brackets. "\mel" has no
// such short form and needs all three. For "\mqty" the delimiter selects the matrix environment,
// and rows and cells pass through untouched.
TEST(PhysicsMacros, BraKetVectorsAndMatrices) {
  expectExpansions({
      {uR"(\bra{a})", uR"(\left\langle a\right|)"},
      {uR"(\ket{a})", uR"(\left|a\right\rangle)"},
      {uR"(\braket{a}{b})", uR"(\left\langle a\vert b\right\rangle)"},
      {uR"(\braket{a})", uR"(\left\langle a\vert a\right\rangle)"},
      {uR"(\ketbra{a}{b})", uR"(\left|a\right\rangle\left\langle b\right|)"},
      {uR"(\ketbra{a})", uR"(\left|a\right\rangle\left\langle a\right|)"},
      {uR"(\expval{A}{a})", uR"(\left\langle a\vert A\vert a\right\rangle)"},
      {uR"(\expval{A})", uR"(\left\langle A\right\rangle)"},
      {uR"(\mel{a}{A}{b})", uR"(\left\langle a\vert A\vert b\right\rangle)"},
      {uR"(\mel{a}{A})", uR"(\mel{a}{A})"},
      {uR"(\vb{v})", uR"(\mathbf{v})"},
      {uR"(\vb*{v})", uR"(\mathbf{v})"},
      {uR"(\va{a})", uR"(\vec{\mathrm{a}})"},
      {uR"(\vu*{x})", uR"(\hat{\mathbf{x}})"},
      {uR"(\mqty(a & b \\ c & d))", uR"(\begin{pmatrix}a & b \\ c & d\end{pmatrix})"},
      {uR"(\mqty[a])", uR"(\begin{bmatrix}a\end{bmatrix})"},
      {uR"(\mqty|a|)", uR"(\begin{vmatrix}a\end{vmatrix})"},
      {uR"(\mqty{a})", uR"(\begin{matrix}a\end{matrix})"},
      {uR"(\pmqty{a})", uR"(\begin{pmatrix}a\end{pmatrix})"},
      {uR"(\bmqty{a})", uR"(\begin{bmatrix}a\end{bmatrix})"},
      {uR"(\vmqty{a})", uR"(\begin{vmatrix}a\end{vmatrix})"},
  });
}

// A name is matched to its last letter, so "\gradient" is not "\grad". Named operators such as
// "\tr" add "\," when a letter, number, "{" or command follows, looking past spaces, which are
// kept. Before "(", "\{", "+" or the end they add nothing. Characters beyond ASCII count as well,
// here "½" and "ρ". The nabla, cross and dot operators never get this space in these cases.
TEST(PhysicsMacros, OperatorsAndTheirThinSpace) {
  expectExpansions({
      {uR"(\grad{x})", uR"(\nabla{x})"},
      {uR"(\gradient f)", uR"(\gradient f)"},
      {uR"(\curl\vb{A})", uR"(\nabla\times\mathbf{A})"},
      {uR"(\divergence E + \laplacian\phi)", uR"(\nabla\cdot E + \nabla^{2}\phi)"},
      {uR"(a\cross b\vdot c)", uR"(a\times b\cdot c)"},
      {uR"(\tr x)", uR"(\mathrm{tr}\, x)"},
      {uR"(\tr(x))", uR"(\mathrm{tr}(x))"},
      {uR"(\Tr{A})", uR"(\mathrm{Tr}\,{A})"},
      {uR"(\rank 2)", uR"(\mathrm{rank}\, 2)"},
      {u"\\erf \u00BD", u"\\mathrm{erf}\\, \u00BD"},
      {u"\\tr \u03C1", u"\\mathrm{tr}\\, \u03C1"},
      {uR"(\tr\rho)", uR"(\mathrm{tr}\,\rho)"},
      {uR"(\tr\{x\})", uR"(\mathrm{tr}\{x\})"},
      {uR"(\tr)", uR"(\mathrm{tr})"},
      {uR"(\tr +)", uR"(\mathrm{tr} +)"},
  });
}

// Covers text without macros, an unknown command, an escaped backslash, a backslash at the very
// end and a macro without arguments.
TEST(PhysicsMacros, WhatIsLeftAsWritten) {
  for (const char16_t* unchanged : {u"x + y", u"", uR"(\frac{a}{b})", uR"(\\dv{f}{x})", uR"(a\)", uR"(\{\dv)"}) {
    const QString formula = QString::fromUtf16(unchanged);
    const QString expanded = PhysicsMacros::expand(formula);
    EXPECT_EQ(expanded, formula);
    // Nothing replaced: the very same text comes back, not a copy.
    EXPECT_TRUE(expanded.isSharedWith(formula) || formula.isEmpty()) << qPrintable(formula);
  }
  expectExpansions({
      {uR"(\dv{f}{x} + \abs{\vb{v}})", uR"(\frac{\mathrm{d}f}{\mathrm{d}x} + \left|\mathbf{v}\right|)"},
      // An inner macro is expanded first; one whose call fails still has its
      // arguments scanned.
      {uR"(\abs{\dv{f}{x}})", uR"(\left|\frac{\mathrm{d}f}{\mathrm{d}x}\right|)"},
      {uR"(\comm{\abs{x}})", uR"(\comm{\left|x\right|})"},
      {uR"(\abs{\unknown})", uR"(\left|\unknown\right|)"},
      {u"\\abs{e\u0301}", u"\\left|e\u0301\\right|"},
  });
}

TEST(PhysicsMacros, SyntaxMacrosStopAtDepth32) {
  QString expected = "x";
  for (int level = 0; level < 32; ++level) expected = "\\left|" + expected + "\\right|";
  EXPECT_EQ(PhysicsMacros::expand(nested("abs", 32)), expected);
  // One more level: the innermost stays, the 32 around it are expanded.
  expected = "\\abs{x}";
  for (int level = 0; level < 32; ++level) expected = "\\left|" + expected + "\\right|";
  // Depth is counted from the outside, so it is the innermost call that is left over.
  EXPECT_EQ(PhysicsMacros::expand(nested("abs", 33)), expected);
  // Operators are still replaced at any depth.
  EXPECT_TRUE(PhysicsMacros::expand(nested("abs", 40).replace("x", "\\grad")).contains("\\abs{\\nabla}"));
}

TEST(PhysicsMacros, OutputIsBoundedBySixteenBytesPerCharacter) {
  // Each "\braket{X}" doubles X: six levels give 2080 bytes, seven 4192.
  const QString six = nested("braket", 6);
  // An expansion of n bytes grows to 2n + 32, as the delimiters add 32: 1, 34, 100, 232, 496,
  // 1024, 2080, then 4192. The checks after this one rest on that series, hence the ASSERT.
  ASSERT_EQ(PhysicsMacros::expand(six).toUtf8().size(), 2080);
  const QString seven = nested("braket", 7);
  // These 64 characters would allow only 1024 bytes, so the floor applies, and 4192 is still above
  // it. The whole formula comes back, without the inner levels expanded.
  EXPECT_EQ(PhysicsMacros::expand(seven), seven);  // past the floor of 4096 bytes
  // A longer formula raises the limit: 364 characters allow 5824 bytes.
  const QString padded = QString(300, u'a') + seven;
  // The 300 letters are copied as they are, which makes 4492 bytes, under the limit of 5824.
  EXPECT_EQ(PhysicsMacros::expand(padded).toUtf8().size(), 300 + 4192);
  // A formula over 32768 UTF-8 bytes is not scanned; one at the limit is.
  const QString atLimit = "\\abs{x}" + QString(32768 - 7, u'a');
  // The macro takes 7 bytes, so the padding brings the formula to exactly 32768.
  EXPECT_NE(PhysicsMacros::expand(atLimit), atLimit);
  EXPECT_EQ(PhysicsMacros::expand(atLimit + u'a'), atLimit + u'a');
  // Bytes count, not UTF-16 units: 16388 units here are 32769 bytes.
  const QString wide = "\\abs{x}" + QString(16381, QChar(0x00E9));
  // "é" takes two bytes in UTF-8: 7 + 2 × 16381 = 32769, one over the limit, although a count of
  // units would be far below it.
  EXPECT_EQ(PhysicsMacros::expand(wide), wide);
}

}  // namespace nv
