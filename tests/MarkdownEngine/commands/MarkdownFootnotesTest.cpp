// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "MarkdownEngine/commands/MarkdownFootnotes.h"

namespace nv {
namespace {

// Collects the footnote marks of a text in text order and derives numbers from them. The helper
// passes no excluded ranges. Its marks feed nextFootnoteNumber, which looks for the highest
// number, and footnoteRenumbering, which maps old labels to new ones.
std::vector<MarkdownFootnotes::Mark> footnotesTestMarks(const QString& text) {
  return MarkdownFootnotes(text, {}).marks;
}

TEST(MarkdownFootnotesTest, MarksAndDefinitions) {
  const QString text = QStringLiteral("a[^x] `[^c]`\n   [^1]: d\n    [^2]: r\n[^3] : r\n\t[^4]: r\n[^a b]");
  // The excluded range covers the six characters of "`[^c]`", so "c" gives no mark. "[^a b]" gives
  // none because of its space, which leaves five.
  const std::vector<MarkdownFootnotes::Mark> marks =
      MarkdownFootnotes(text, {platform::Range(text.indexOf(u'`'), 6)}).marks;
  ASSERT_EQ(marks.size(), 5u);
  EXPECT_EQ(marks[0], (MarkdownFootnotes::Mark{QStringLiteral("x"), platform::Range(3, 1), false}));
  // A definition allows three spaces of indentation and needs the colon right after "]". Four
  // spaces, a tab or a space before the colon make it a reference.
  const bool definitions[] = {false, true, false, false, false};  // x, 1, 2, 3, 4
  for (std::size_t i = 0; i < marks.size(); ++i) EXPECT_EQ(marks[i].isDefinition, definitions[i]) << i;
}

// The result is the highest usable number plus one, or 1 without any. The largest qint64 is passed
// over because adding one would overflow, so the 4 beside it gives 5.
TEST(MarkdownFootnotesTest, NextNumber) {
  const struct {
    const char* text;
    qint64 next;
  } cases[] = {
      {"", 1},
      {"[^3] [^x] [^2a]", 4},
      {"[^007]", 8},
      {"[^+5]", 6},
      {"[^-5]", 1},
      {"[^9223372036854775807] [^4]", 5},
      {"[^9223372036854775806]", std::numeric_limits<qint64>::max()},
      {"[^99999999999999999999]", 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(nextFootnoteNumber(footnotesTestMarks(QString::fromUtf8(c.text))), c.next) << c.text;
}

TEST(MarkdownFootnotesTest, RenumberingFollowsFirstReferencesThenDefinitions) {
  // "b" and "a" get 1 and 2 by first reference, and the repeated "b" changes nothing. "c" has only
  // a definition, so it comes last.
  const QHash<QString, QString> numbers =
      footnoteRenumbering(footnotesTestMarks(QStringLiteral("[^b] [^a] [^b]\n[^c]: x\n[^a]: y")));
  EXPECT_EQ(numbers, (QHash<QString, QString>{{"b", "1"}, {"a", "2"}, {"c", "3"}}));
}

}  // namespace
}  // namespace nv
