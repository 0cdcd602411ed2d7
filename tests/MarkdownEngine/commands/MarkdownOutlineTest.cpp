// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "MarkdownEngine/commands/MarkdownOutline.h"
#include "MarkdownEngine/syntax/tokens/MarkdownTokenizer.h"

namespace nv {
namespace {

using platform::Range;

QList<OutlineEntry> outlineOf(const QString& text) {
  return makeOutlineEntries(MarkdownTokenizer::tokens(text, ExtensionRegistry::empty()), text);
}

TEST(MarkdownOutline, TitlesLeaveOutInlineMarkersAndClosingSigns) {
  const struct {
    const char* source;
    const char* title;
  } cases[] = {
      {"# ", ""},
      {"# #", ""},
      {"## ##", ""},
      {"## Title ##", "Title"},
      {"# C#", "C#"},
      {"# **Bold** and `code`", "Bold and code"},
      {"# A [link](http://x.org) and *it*", "A link and it"},
      {"# Photo ![[pic.png]]", "Photo ![[pic.png]]"},
      {"#   spaced   ", "spaced"},
  };
  for (const auto& c : cases) {
    const QList<OutlineEntry> entries = outlineOf(QString::fromUtf8(c.source));
    ASSERT_EQ(entries.size(), 1) << c.source;
    EXPECT_EQ(entries[0].title, QString::fromUtf8(c.title)) << c.source;
  }
}

TEST(MarkdownOutline, EntriesKeepLevelsAndWhereLinesAndTextsBegin) {
  const QString text = QStringLiteral("intro\n# One\ntext\n### Three *x*\n###### Six\n");
  const QList<OutlineEntry> entries = outlineOf(text);
  ASSERT_EQ(entries.size(), 3);
  EXPECT_EQ(entries[0], (OutlineEntry{1, 6, 8, QStringLiteral("One")}));
  EXPECT_EQ(entries[1], (OutlineEntry{3, 17, 21, QStringLiteral("Three x")}));
  EXPECT_EQ(entries[2].level, 6);
  EXPECT_EQ(text.mid(entries[2].contentStart, 3), QStringLiteral("Six"));
  // Markers of a span in a later paragraph never reach a heading's title.
  EXPECT_EQ(outlineOf(QStringLiteral("# A\n**b**\n"))[0].title, QStringLiteral("A"));
}

// Headings far into a long text, among many blocks without one: places in
// the whole text, titles cleaned of their own markers only.
TEST(MarkdownOutline, HeadingsAmongManyBlocksKeepTheirPlaces) {
  QString text = QStringLiteral("# First `c`\n\n");
  for (int i = 0; i < 300; ++i) text += QStringLiteral("filler *y* and `z`\n\n");
  const qsizetype late = text.size();
  text += QStringLiteral("## Late **z** ##\n- item **w**\n\n#### Last\n");
  const QList<OutlineEntry> entries = outlineOf(text);
  ASSERT_EQ(entries.size(), 3);
  EXPECT_EQ(entries[0].title, QStringLiteral("First c"));
  EXPECT_EQ(entries[0].lineStart, 0);
  EXPECT_EQ(entries[1], (OutlineEntry{2, late, late + 3, QStringLiteral("Late z")}));
  EXPECT_EQ(entries[2].level, 4);
  EXPECT_EQ(text.mid(entries[2].contentStart), QStringLiteral("Last\n"));
}

TEST(MarkdownOutline, TitleCleaningWalksOverlappingAndOutOfRangeStrips) {
  const QString text = QStringLiteral("# ab*cd*ef");
  const Range content(2, 8);
  EXPECT_EQ(outlineTitle(content, {Range(7, 1), Range(4, 1)}, text), QStringLiteral("abcdef"));
  // A strip starting before the cursor is skipped; one running past the content stops at its end.
  EXPECT_EQ(outlineTitle(content, {Range(3, 3), Range(4, 1), Range(8, 10)}, text), QStringLiteral("ad*"));
  EXPECT_EQ(outlineTitle(Range(2, 0), {}, text), QString());
  EXPECT_EQ(outlineTitle(Range(5, 10), {}, text), QString());
}

}  // namespace
}  // namespace nv
