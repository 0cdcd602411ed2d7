// SPDX-License-Identifier: GPL-3.0-or-later
// Which texts between two "$" count as math.
#include <gtest/gtest.h>

#include <QStringList>

#include "MarkdownEngine/syntax/inline/InlineMathContent.h"

namespace nv {
namespace {

// `operators` operator characters in the first of `words` words.
QString formula(int operators, int words) {
  QStringList list{"a" + QString(operators, u'+')};
  while (list.size() < words) list << "w";
  return list.join(u' ');
}

TEST(InlineMathContent, WordLimitsByOperatorCount) {
  struct Limit {
    int operators;
    int mostWords;
  };
  for (const Limit limit : {Limit{1, 6}, Limit{2, 40}, Limit{3, 120}, Limit{5, 120}}) {
    EXPECT_TRUE(inlinescan::isInlineMathContent(formula(limit.operators, limit.mostWords))) << limit.operators;
    EXPECT_FALSE(inlinescan::isInlineMathContent(formula(limit.operators, limit.mostWords + 1))) << limit.operators;
  }
}

TEST(InlineMathContent, Cases) {
  struct Case {
    const char16_t* content;
    bool math;
  };
  const Case cases[] = {
      {u"x", true},       {u"abc", true},     {u"abcd", false},
      {u"ab1", false},    {u"\u00e9", false}, {u"", false},
      {u" \t\n", false},  {u"  x  ", true},   {u"\u2003x\u2003", true},  // trimmed by the full whitespace set
      {u"5", false},      {u"-12", false},    {u"+1,234.50", false},
      {u"-1,234", false}, {u"-1,2345", true},  // a fourth digit after a group: not a number, one operator
      {u"-3.", true},     {u"x^2", true},     {u"\\alpha", true},
      {u"a < b", true},   {u"a b", false},
  };
  for (const auto& c : cases) {
    const QString content = QString::fromUtf16(c.content);
    EXPECT_EQ(inlinescan::isInlineMathContent(content), c.math) << content.toStdString();
  }
}

}  // namespace
}  // namespace nv
