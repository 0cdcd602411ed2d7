// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "MarkdownEngine/html/render/MarkdownHTMLHooks.h"
#include "MarkdownEngine/tables/MarkdownTableCopy.h"

namespace nv {
namespace {

using A = MarkdownTableAlignment;

// An escaped pipe, a comma, a double quote, a tab, an empty cell and plain spaces.
MarkdownTableSource copyTable() {
  return {{{"x \\| y", "a,b", "say \"hi\""}, {"", "one two", "t\tab"}}, {A::left, A::none, A::right}};
}

TEST(MarkdownTableCopy, SeparatedValuesQuoteOnlyWhatTheyMust) {
  EXPECT_EQ(tablecopy::csv(copyTable()), QStringLiteral("x | y,\"a,b\",\"say \"\"hi\"\"\"\n,one two,t\tab\n"));
  // Tabs separate: the comma stays in its cell, a cell holding a tab is quoted.
  EXPECT_EQ(tablecopy::tabSeparatedValues(copyTable()),
            QStringLiteral("x | y\ta,b\t\"say \"\"hi\"\"\"\n\tone two\t\"t\tab\"\n"));
  // A header-only table: one line.
  const MarkdownTableSource headerOnly{{{"a", "b"}}, {A::none, A::none}};
  EXPECT_EQ(tablecopy::csv(headerOnly), QStringLiteral("a,b\n"));
}

TEST(MarkdownTableCopy, HtmlRendersEachCellInlineWithItsAlignment) {
  const MarkdownTableSource table{{{"x \\| y", "**b**"}, {"", "1<br>2 & <i>"}}, {A::center, A::none}};
  EXPECT_EQ(tablecopy::html(table, {}, MarkdownHTMLHooks()),
            QStringLiteral("<table><thead><tr><th style=\"text-align: center\">x | y</th><th><strong>b</strong></th>"
                           "</tr></thead><tbody><tr><td style=\"text-align: center\"></td>"
                           "<td>1<br>2 &amp; &lt;i&gt;</td></tr></tbody></table>"));
  const MarkdownTableSource headerOnly{{{"a"}}, {A::right}};
  EXPECT_EQ(tablecopy::html(headerOnly, {}, MarkdownHTMLHooks()),
            QStringLiteral("<table><thead><tr><th style=\"text-align: right\">a</th></tr></thead><tbody></tbody>"
                           "</table>"));
  // The hooks reach the cells.
  MarkdownHTMLHooks hooks;
  hooks.imageSource = [](const QString& source) { return QStringLiteral("file:///pics/") + source; };
  const MarkdownTableSource image{{{"![p](a.png)"}}, {A::none}};
  EXPECT_TRUE(tablecopy::html(image, {}, hooks).contains(u"src=\"file:///pics/a.png\""));
}

}  // namespace
}  // namespace nv
