// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "Platform/text/CharacterSets.h"
#include "Platform/text/TextUtil.h"

using namespace nv::platform;

namespace {

// One row per boundary character: which classes take it.
struct ClassRow {
  // A full code point, so the table can include lone surrogates and characters beyond the basic
  // plane.
  char32_t c;
  bool spaceOrTab;
  // Adds U+00A0 and U+3000 to space and tab but not other separators: U+1680 is refused here and
  // taken by the next class.
  bool spaceTabNoBreakOrIdeographic;
  bool tabOrSpaceSeparator;
  bool lineFeedOrCarriageReturn;
  bool spaceTabLineFeedOrCarriageReturn;
  // Narrower than whitespaceOrNewline: in this table it leaves out vertical tab and U+0085.
  bool htmlSpaceOrSeparator;
  bool whitespaceOrNewline;
  // Wider than lineTerminator, as it also takes vertical tab and form feed.
  bool newline;
  bool lineTerminator;
  // The narrowest of the break classes: LF, CR and U+2029. U+0085 and U+2028 end a line but not a
  // paragraph.
  bool paragraphTerminator;
};

// One-letter names keep the columns of the table aligned and readable.
constexpr bool T = true;
constexpr bool F = false;

// clang-format off
const ClassRow classRows[] = {
    //  c       sp/tab wide   tab+Zs LF/CR  sp..CR html   ws+nl  newln  lineT  paraT
    {0x0009,    T,     T,     T,     F,     T,     T,     T,     F,     F,     F},  // tab
    {0x0020,    T,     T,     T,     F,     T,     T,     T,     F,     F,     F},  // space
    {0x000A,    F,     F,     F,     T,     T,     T,     T,     T,     T,     T},  // LF
    {0x000D,    F,     F,     F,     T,     T,     T,     T,     T,     T,     T},  // CR
    {0x000B,    F,     F,     F,     F,     F,     F,     T,     T,     F,     F},  // vertical tab
    {0x000C,    F,     F,     F,     F,     F,     T,     T,     T,     F,     F},  // form feed
    {0x001F,    F,     F,     F,     F,     F,     F,     F,     F,     F,     F},  // a control, no space
    {0x0085,    F,     F,     F,     F,     F,     F,     T,     T,     T,     F},  // next line
    {0x00A0,    F,     T,     T,     F,     F,     T,     T,     F,     F,     F},  // no-break space
    {0x1680,    F,     F,     T,     F,     F,     T,     T,     F,     F,     F},  // a space separator
    {0x200B,    F,     F,     F,     F,     F,     F,     F,     F,     F,     F},  // zero width space (Cf)
    {0x2028,    F,     F,     F,     F,     F,     T,     T,     T,     T,     F},  // line separator
    {0x2029,    F,     F,     F,     F,     F,     T,     T,     T,     T,     T},  // paragraph separator
    {0x3000,    F,     T,     T,     F,     F,     T,     T,     F,     F,     F},  // ideographic space
    {0xFEFF,    F,     F,     F,     F,     F,     F,     F,     F,     F,     F},  // byte order mark
    {0xD800,    F,     F,     F,     F,     F,     F,     F,     F,     F,     F},  // high surrogate
    {0xDC00,    F,     F,     F,     F,     F,     F,     F,     F,     F,     F},  // low surrogate
    {U'a',      F,     F,     F,     F,     F,     F,     F,     F,     F,     F},
    {0x10020,   F,     F,     F,     F,     F,     F,     F,     F,     F,     F},  // beyond the basic plane
};
// clang-format on

// The ASCII units that `accepts` takes, in order.
template <typename Predicate>
std::u16string acceptedAscii(Predicate accepts) {
  std::u16string out;
  // Runs through 0x7F in ascending order, so an expected string must list its characters by code:
  // digits, then capitals, then small letters.
  for (char16_t c = 0; c < 0x80; ++c) {
    if (accepts(c)) out += c;
  }
  return out;
}

}  // namespace

TEST(CharacterClasses, BoundaryCharacters) {
  for (const ClassRow& r : classRows) {
    // Names the code point in each failure message, since the loop runs the same checks for every
    // row. The cast to int makes it print as a hexadecimal number.
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << std::uppercase << int(r.c));
    EXPECT_EQ(charset::isSpaceOrTab(r.c), r.spaceOrTab);
    EXPECT_EQ(charset::isSpaceTabNoBreakOrIdeographicSpace(r.c), r.spaceTabNoBreakOrIdeographic);
    EXPECT_EQ(charset::isTabOrSpaceSeparator(r.c), r.tabOrSpaceSeparator);
    EXPECT_EQ(charset::isLineFeedOrCarriageReturn(r.c), r.lineFeedOrCarriageReturn);
    EXPECT_EQ(charset::isSpaceTabLineFeedOrCarriageReturn(r.c), r.spaceTabLineFeedOrCarriageReturn);
    EXPECT_EQ(charset::isHTMLSpaceOrSeparator(r.c), r.htmlSpaceOrSeparator);
    EXPECT_EQ(charset::isWhitespaceOrNewline(r.c), r.whitespaceOrNewline);
    EXPECT_EQ(charset::isNewline(r.c), r.newline);
    // The textutil functions take one UTF-16 unit. Without this guard 0x10020 would be cut to
    // 0x0020, a space, and fail against its row. The lineTerminator and paragraphTerminator
    // columns are therefore compared only for rows up to 0xFFFF.
    if (r.c <= 0xFFFF) {
      // The unit forms answer as the code point forms do.
      const auto unit = char16_t(r.c);
      EXPECT_EQ(textutil::isWhitespaceOrNewline(unit), r.whitespaceOrNewline);
      EXPECT_EQ(textutil::isLineTerminator(unit), r.lineTerminator);
      EXPECT_EQ(textutil::isParagraphTerminator(unit), r.paragraphTerminator);
    }
  }
}

TEST(CharacterClasses, AsciiClasses) {
  // Comparing the whole accepted set catches a character too many as well as one missing.
  EXPECT_EQ(acceptedAscii(charset::isAsciiDigit), u"0123456789");
  EXPECT_EQ(acceptedAscii(charset::isAsciiLetter), u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(acceptedAscii(charset::isAsciiLetterOrDigit),
            u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(acceptedAscii(charset::isAsciiHexDigit), u"0123456789ABCDEFabcdef");
  EXPECT_EQ(acceptedAscii(charset::isAsciiPunctuation), u"!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~");
  // Tab through CR (0x09 to 0x0D) and the space, with no other ASCII control character.
  EXPECT_EQ(acceptedAscii(charset::isWhitespaceOrNewline), u"\t\n\v\f\r ");
  // Nothing beyond ASCII, not even full-width forms or a code point whose low
  // unit is ASCII.
  for (char32_t c : {char32_t(0xFF10), char32_t(0xFF21), char32_t(0x00E9), char32_t(0x10041), char32_t(0xD841)}) {
    // 0x10041 would look like "A" if cut to 16 bits, and 0xD841 if cut to 8. U+FF10 and U+FF21 are
    // the full-width "0" and "A".
    EXPECT_FALSE(charset::isAsciiDigit(c) || charset::isAsciiLetter(c) || charset::isAsciiHexDigit(c) ||
                 charset::isAsciiPunctuation(c))
        << int(c);
  }
}

TEST(CharacterClasses, TrimHelpers) {
  using Trim = QStringView (*)(QStringView);
  // Each row carries the function it tests, so the four helpers share one table and one loop.
  struct Case {
    Trim trim;
    // Zero-terminated: the view made from it in the loop ends at the first null unit.
    const char16_t* text;
    const char16_t* expected;
  };
  // The four differ in what they strip. For instance, a no-break space goes with this one and with
  // separators, but stays with spacesAndTabs, and line breaks stay with both spacesAndTabs and
  // separators.
  const Trim whitespace = textutil::trimmedWhitespaceAndNewlines;
  const Trim spacesAndTabs = textutil::trimmedSpacesAndTabs;
  const Trim separators = textutil::trimmedTabsAndSpaceSeparators;
  const Trim newlines = textutil::trimmedNewlines;
  const Case cases[] = {
      {whitespace, u"", u""},
      {whitespace, u" \t\r\n\u00A0\u3000\u2028", u""},
      {whitespace, u"  a b", u"a b"},
      {whitespace, u"a b\u2029\u0085", u"a b"},
      {whitespace, u"\uFEFFx\u200B", u"\uFEFFx\u200B"},  // no whitespace
      {whitespace, u" \U0001F600 ", u"\U0001F600"},      // the pair stays whole
      {spacesAndTabs, u"", u""},
      {spacesAndTabs, u"\t \t", u""},
      {spacesAndTabs, u"\u00A0 a\t", u"\u00A0 a"},
      {spacesAndTabs, u"\n a \r", u"\n a \r"},
      {separators, u"\u3000\t\u00A0", u""},
      {separators, u"\u3000\ta\u00A0", u"a"},
      {separators, u"\na\u2028", u"\na\u2028"},  // line breaks stay
      {newlines, u"\r\n\v\f\u0085\u2028\u2029", u""},
      {newlines, u"\r\na\n", u"a"},
      {newlines, u" a\n", u" a"},  // spaces stay
  };
  for (const Case& c : cases) {
    // Views compare by their characters, not by address, so a trimmed part of the input can equal
    // a separate literal.
    EXPECT_EQ(c.trim(QStringView(c.text)), QStringView(c.expected)) << QString::fromUtf16(c.text).toStdString();
  }
  // Trimming works from both ends and stops at the first unit the predicate refuses: two units go
  // at the front and one at the back, while the "x" between "a" and "b" stays.
  EXPECT_EQ(textutil::trimmed(u"xxaxbx", [](char16_t c) { return c == u'x'; }), u"axb");
}

TEST(CharacterClasses, ConsistsOfWhitespaceAndNewlines) {
  // Empty text counts as consisting of whitespace, because no character in it breaks the rule.
  EXPECT_TRUE(textutil::consistsOfWhitespaceAndNewlines(u""));
  EXPECT_TRUE(textutil::consistsOfWhitespaceAndNewlines(u" \t\r\n\v\f\u0085\u00A0\u3000\u2028\u2029"));
  // Whitespace at both ends isn't enough; the single letter inside decides.
  EXPECT_FALSE(textutil::consistsOfWhitespaceAndNewlines(u"  a  "));
  // The byte order mark is invisible but not whitespace, in line with its row in the table.
  EXPECT_FALSE(textutil::consistsOfWhitespaceAndNewlines(u" \uFEFF"));
  const char16_t loneSurrogate[] = {u' ', 0xD800, 0};
  // A high surrogate without its partner must count as an ordinary non-space character, not be
  // skipped.
  EXPECT_FALSE(textutil::consistsOfWhitespaceAndNewlines(loneSurrogate));
}
