// SPDX-License-Identifier: GPL-3.0-or-later
// How far a front matter at the start of a text reaches.
#include <gtest/gtest.h>

#include "MarkdownEngine/syntax/extensions/ExtensionRegistry.h"
#include "tests/support/SyntaxFakes.h"

namespace nv {
namespace {

ExtensionRegistry frontMatter() {
  return ExtensionRegistry({test::blockExtension("meta", "---", true)}, DirectiveRegistry::empty());
}

struct EndCase {
  const char16_t* text;
  std::optional<qsizetype> end;
};

TEST(DocumentStartBlockEnd, Cases) {
  const EndCase cases[] = {
      {u"---\ntitle: x\n---\nbody", 17},  // the start of the body line
      {u"--- \t\nx\n---\nbody", 12},      // trailing blanks still match
      {u" ---\nx\n---\n", std::nullopt},  // leading blanks do not
      {u"---", 3},                        // alone: the whole text
      {u"---\nx", 5},                     // unclosed: the whole text
      {u"---\r\nx\r\n---\r\nbody", 13},   // CR LF is one break
      {u"---\rx\r--- \r", 11},            // CR alone
      {u"---\nx\n---", 9},                // a closing line without break ends at the text's end
      {u"----\nx\n---\n", std::nullopt},  // first line must be exactly the fence
      {u"", 0},
      // Lines end at every platform terminator, as the block scanner reads them.
      {u"---\u2028title\u2028---\u2028body", 14},
      {u"---\u0085x\u2029--- \u2028y", 11},
      {u"---\u000Bx\n---\n", std::nullopt},  // U+000B ends no line
      {u"---\nx\n ---\nbody", 15},           // a closing line keeps its leading blanks
  };
  const auto registry = frontMatter();
  for (const auto& c : cases) {
    EXPECT_EQ(registry.documentStartBlockEnd(QStringView(c.text)), c.end) << QString::fromUtf16(c.text).toStdString();
  }
}

TEST(DocumentStartBlockEnd, UnclosedFenceClaimsAtMost400Lines) {
  QString text = "---\n";
  for (int i = 1; i <= 500; ++i) text += "line " + QString::number(i) + "\n";
  const qsizetype line400 = text.indexOf("line 400\n");
  EXPECT_EQ(frontMatter().documentStartBlockEnd(text), line400);

  // A closing fence on line 398 is found; one on line 400 lies beyond the limit.
  QString closedAt398 = text;
  closedAt398.replace("line 398\n", "---\n");
  EXPECT_EQ(frontMatter().documentStartBlockEnd(closedAt398), closedAt398.indexOf("line 399\n"));
  QString closedAt400 = text;
  closedAt400.replace("line 400\n", "---\n");
  EXPECT_EQ(frontMatter().documentStartBlockEnd(closedAt400), line400);
}

TEST(DocumentStartBlockEnd, AbsentWithoutDocumentStartEntry) {
  const ExtensionRegistry registry({test::blockExtension("box", "---")}, DirectiveRegistry::empty());
  EXPECT_FALSE(registry.documentStartBlockEnd(QStringView(u"---\nx\n---\n")));
  EXPECT_FALSE(registry.documentStartBlockEnd(QStringView(u"")));
}

}  // namespace
}  // namespace nv
