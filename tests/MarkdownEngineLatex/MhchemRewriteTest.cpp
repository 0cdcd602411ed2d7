// SPDX-License-Identifier: GPL-3.0-or-later
// Finding "\ce" and "\pu" in a formula, with a stand-in for the parser
// script: what is converted, what stays as written, and the bounds.
#include <gtest/gtest.h>

#include "MarkdownEngineLatex/Mhchem.h"

namespace nv {

namespace {

// Answers "\mathrm{" + content + "}" (or what `answer` gives) and records
// each call.
struct FakeParser {
  // This default has an answer for every content, so when a test keeps it and a command still
  // stays as written, the parser did not cause that. Tests assign another function to make it
  // refuse or to fix the size of its output.
  std::function<std::optional<QString>(const QString&)> answer = [](const QString& content) {
    return std::optional(QStringLiteral("\\mathrm{") + content + u'}');
  };
  // Filled before `answer` runs, so a content that gets std::nullopt is listed too. The list grows
  // across rewrites until a test clears it.
  QStringList calls;  // "kind:content"

  // The callback reads `answer` at the moment of the call, so a test can swap it between two
  // rewrites on the same object.
  QString rewrite(const QString& formula, int level = 0) {
    return Mhchem::rewrite(formula, level, [this](const QString& content, const QString& kind) {
      calls << kind + u':' + content;
      return answer(content);
    });
  }
};

}  // namespace

// Spaces may stand between a command and its group, but a tab or line break there leaves the text
// alone. Braces inside the content are balanced and "\}" does not close it, so "\ce{a\}" has no
// end and never reaches the parser. In "\\ce{A}" the first backslash escapes the second, so no
// command starts there.
TEST(MhchemRewrite, FindsTheCommandsAndTheirGroups) {
  const struct {
    const char16_t* formula;
    const char16_t* expected;
    const char16_t* calls;  // joined by "|"
  } cases[] = {
      {uR"(a \ce{H2O} b)", uR"(a \mathrm{H2O} b)", u"ce:H2O"},
      {uR"(\pu{1 kJ}+\ce{A})", uR"(\mathrm{1 kJ}+\mathrm{A})", u"pu:1 kJ|ce:A"},
      {uR"(\ce   {A})", uR"(\mathrm{A})", u"ce:A"},
      {uR"(\ce{A{B}C})", uR"(\mathrm{A{B}C})", u"ce:A{B}C"},
      {uR"(\ce{a\}b})", uR"(\mathrm{a\}b})", uR"(ce:a\}b)"},
      {u"\\ce\t{A}", u"\\ce\t{A}", u""},
      {u"\\ce\n{A}", u"\\ce\n{A}", u""},
      {uR"(\cent{A} \pure)", uR"(\cent{A} \pure)", u""},
      {uR"(\\ce{A})", uR"(\\ce{A})", u""},
      {uR"(x \ce)", uR"(x \ce)", u""},
      {uR"(\ce {A)", uR"(\ce {A)", u""},
      {uR"(\ce{a\})", uR"(\ce{a\})", u""},
      {uR"(\ce{} \ce{x)", uR"(\mathrm{} \ce{x)", u"ce:"},
      {u"\U0001F600\\ce{e\u0301}\\", u"\U0001F600\\mathrm{e\u0301}\\", u"ce:e\u0301"},
  };
  // A new parser for each case keeps its call list apart from the others. An empty content is
  // still a call and reads "ce:", while no call at all reads "".
  for (const auto& c : cases) {
    FakeParser parser;
    const QString formula = QString::fromUtf16(c.formula);
    EXPECT_EQ(parser.rewrite(formula), QString::fromUtf16(c.expected)) << qPrintable(formula);
    EXPECT_EQ(parser.calls.join(u'|'), QString::fromUtf16(c.calls)) << qPrintable(formula);
  }
}

TEST(MhchemRewrite, FormulaWithoutChemistryIsNotScanned) {
  FakeParser parser;
  const QString formula = "\\frac{a}{b} + \\cdot";
  const QString result = parser.rewrite(formula);
  EXPECT_EQ(result, formula);
  // Equal text is not enough here: a rebuilt copy would pass the comparison above but not share
  // its data with the input.
  EXPECT_TRUE(result.isSharedWith(formula));
  EXPECT_TRUE(parser.calls.isEmpty());
}

TEST(MhchemRewrite, WhatTheParserCannotGiveStaysAsWritten) {
  FakeParser parser;
  parser.answer = [](const QString& content) -> std::optional<QString> {
    if (content == u"none") return std::nullopt;
    // One closing brace too many: the parser did answer, but its text cannot be read as TeX, so
    // the command is kept just as for std::nullopt.
    if (content == u"broken") return QStringLiteral("{a}}");
    return QStringLiteral("\\mathrm{") + content + u'}';
  };
  EXPECT_EQ(parser.rewrite(R"(\ce{none} \ce{broken} \ce{ok})"), R"(\ce{none} \ce{broken} \mathrm{ok})");
  // The parser's TeX is rewritten before it goes in.
  parser.answer = [](const QString&) { return std::optional<QString>("{A}\\mathrel{\\longrightarrow}{B}~"); };
  // "\mathrel" gives up its wrapper, the arrow command gets a space after it, and "~" becomes
  // "\;".
  EXPECT_EQ(parser.rewrite(R"(\ce{A -> B})"), "{A}\\longrightarrow {B}\\;");
}

TEST(MhchemRewrite, ContentAndOutputAreBounded) {
  FakeParser parser;
  // Content counts characters: 500 decomposed "é" are 1000 UTF-16 units.
  const QString fiveHundred = QString::fromUtf16(u"e\u0301").repeated(500);
  EXPECT_EQ(parser.rewrite("\\ce{" + fiveHundred + "}"), "\\mathrm{" + fiveHundred + "}");
  const QString tooLong = "\\ce{" + fiveHundred + "a}";
  EXPECT_EQ(parser.rewrite(tooLong), tooLong);
  // Only the first content got through: the one with 501 characters was turned away before the
  // parser was called.
  EXPECT_EQ(parser.calls.size(), 1);

  // Output: at most 100 × 3 + 1024 characters for a content of 3.
  parser.answer = [](const QString&) { return std::optional(QString(100 * 3 + 1024, u'x')); };
  EXPECT_EQ(parser.rewrite(R"(\ce{abc})"), QString(1324, u'x'));
  parser.answer = [](const QString&) { return std::optional(QString(100 * 3 + 1025, u'x')); };
  // 1325 characters are one over the limit, so the whole answer is dropped, not cut short.
  EXPECT_EQ(parser.rewrite(R"(\ce{abc})"), R"(\ce{abc})");

  parser.answer = FakeParser().answer;
  // "\ce{A}" takes 6 characters, so the padding brings the formula to exactly 32768, the longest
  // that is still converted. One more space and it comes back unchanged.
  const QString longFormula = R"(\ce{A})" + QString(32768 - 6, u' ');
  EXPECT_NE(parser.rewrite(longFormula), longFormula);
  EXPECT_EQ(parser.rewrite(longFormula + u' '), longFormula + u' ');
}

TEST(MhchemRewrite, OutputIsRewrittenAgainUpToLevelThree) {
  FakeParser parser;
  // Two steps are needed for "outer": the answer at level 0 holds "\ce{inner}", which is converted
  // in turn at level 1.
  parser.answer = [](const QString& content) {
    return std::optional(content == u"outer" ? QStringLiteral("\\ce{inner}")
                                             : QStringLiteral("\\mathrm{") + content + u'}');
  };
  EXPECT_EQ(parser.rewrite(R"(\ce{outer})"), R"(\mathrm{inner})");
  // The starting level stands for rewrites already made: 3 still converts, 4 returns the formula
  // as it is.
  EXPECT_EQ(parser.rewrite(R"(\ce{x})", 3), R"(\mathrm{x})");
  EXPECT_EQ(parser.rewrite(R"(\ce{x})", 4), R"(\ce{x})");

  // A parser that always answers with another command: levels 0 to 3 call it.
  parser.calls.clear();
  parser.answer = [](const QString& content) { return std::optional("\\ce{" + content + "}"); };
  EXPECT_EQ(parser.rewrite(R"(\ce{x})"), R"(\ce{x})");
  // Each answer is "\ce{x}" again, so the result equals the input either way. Only the number of
  // calls shows that level 4 stopped the chain.
  EXPECT_EQ(parser.calls.size(), 4);
}

}  // namespace nv
