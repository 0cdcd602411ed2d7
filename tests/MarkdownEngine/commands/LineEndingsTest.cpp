// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "MarkdownEngine/commands/LineEndings.h"

namespace nv {

// These tests pin down how line endings are found, measured and converted in text that may mix CR
// LF, LF and lone CR, and how two texts are compared. Tables of offsets include positions at and
// beyond the ends of the text.
TEST(LineEndings, LineEndFollowsTheDocument) {
  struct Case {
    const char* text;
    qsizetype offset;
    const char* lineEnd;
  };
  // In "a\r\nb\nc" offset 0 lies on a line ending in CR LF and offset 3 on one ending in LF, so
  // the line at the offset decides. Offset 100 is past the end and counts as the last line.
  const Case cases[] = {
      {"a\r\nb\r\nlast", 8, "\r\n"},  // the unterminated last line of a CR LF document
      {"a\r\nb\r\nlast", 100, "\r\n"},
      {"a\r\nb\nc", 0, "\r\n"},
      {"a\r\nb\nc", 3, "\n"},
      {"a\rb", 2, "\n"},  // a lone CR never counts
      {"only", 2, "\n"},
      {"", 0, "\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lineEndAt(QString::fromUtf8(c.text), c.offset), QString::fromUtf8(c.lineEnd))
        << c.text << " at " << c.offset;
  }
}

TEST(LineEndings, ConvertAndMeasure) {
  const QString mixed = QStringLiteral("a\nb\r\nc\n");
  EXPECT_EQ(convertLineEndings(mixed, u"\r\n"), QStringLiteral("a\r\nb\r\nc\r\n"));
  EXPECT_EQ(convertLineEndings(mixed, u"\n"), QStringLiteral("a\nb\nc\n"));

  const QString text = QStringLiteral("a\r\nb\nc\r");
  // At 1 the break is two long, at 2 only the LF remains, and the lone CR at 6 counts as none.
  // Looking backwards, 3 follows CR LF and 5 follows LF. Offsets 8 and -1 lie outside and give 0.
  const qsizetype at[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, -1};
  const qsizetype breakAt[] = {0, 2, 1, 0, 1, 0, 0, 0, 0, 0};
  const qsizetype breakEndingAt[] = {0, 0, 0, 2, 0, 1, 0, 0, 0, 0};
  for (size_t i = 0; i < std::size(at); ++i) {
    EXPECT_EQ(lineBreakLengthAt(text, at[i]), breakAt[i]) << at[i];
    EXPECT_EQ(lineBreakLengthEndingAt(text, at[i]), breakEndingAt[i]) << at[i];
  }
}

TEST(LineEndings, SameTextContent) {
  EXPECT_TRUE(isSameTextContent(QString(), QStringLiteral("")));
  EXPECT_FALSE(isSameTextContent(QStringLiteral("ab"), QStringLiteral("abc")));
  // Past one chunk: a difference in the second chunk, and equal copies.
  QString a(40000, u'x');
  QString b(40000, u'x');
  EXPECT_TRUE(isSameTextContent(a, b));
  b[20000] = u'y';
  EXPECT_FALSE(isSameTextContent(a, b));
}

}  // namespace nv
