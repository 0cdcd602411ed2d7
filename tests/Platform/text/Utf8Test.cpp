// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "Platform/text/Utf8.h"

using namespace nv::platform;

// Pins down which byte sequences count as UTF-8 and that decoding loses nothing. Short inputs give
// the verdicts at the edges of the encoding, a round trip through toUtf8 shows that the characters
// survive, and a text of 3.6 million bytes repeats the comparison around the places where it may
// be cut. The tests share no state.
TEST(Utf8, AcceptsWellFormedAndRefusesEveryIllFormedShape) {
  struct Case {
    const char* bytes;
    bool valid;
    const char* what;
  };
  // A hex escape runs on through following hex digits, so the letter after one must not be a to f:
  // the s in "caf\xE9s" ends the escape.
  const Case cases[] = {
      {"", true, "empty"},
      {"plain ASCII\r\n", true, "ASCII"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", true, "two, three and four bytes"},
      {"\xEF\xBB\xBFhead", true, "byte-order mark"},
      {"\xED\x9F\xBF \xEE\x80\x80 \xF4\x8F\xBF\xBF", true, "U+D7FF, U+E000, U+10FFFF"},
      {"caf\xE9s", false, "Latin-1 between letters"},
      {"\x80", false, "stray continuation"},
      {"ok \xE2\x82", false, "truncated at the end"},
      {"\xE2\x82 ok", false, "truncated in the middle"},
      {"\xF0\x9F\x98", false, "four-byte form cut short"},
      {"\xC0\xAF", false, "overlong two bytes"},
      {"\xC1\xBF", false, "overlong C1"},
      {"\xE0\x80\xAF", false, "overlong three bytes"},
      {"\xF0\x80\x80\xAF", false, "overlong four bytes"},
      {"\xED\xA0\x80", false, "high surrogate"},
      {"\xED\xBF\xBF", false, "low surrogate"},
      {"\xF4\x90\x80\x80", false, "above U+10FFFF"},
      {"\xF5\x80\x80\x80", false, "lead F5"},
      {"\xFF", false, "FF"},
  };
  for (const Case& c : cases) {
    // Built from a char pointer, the view ends at the first zero byte, so a row cannot hold
    // U+0000.
    const QByteArrayView bytes(c.bytes);
    EXPECT_EQ(utf8::isValid(bytes), c.valid) << c.what;
    EXPECT_EQ(utf8::decode(bytes).has_value(), c.valid) << c.what;
  }
}

TEST(Utf8, DecodeKeepsEveryCharacterIncludingALeadingByteOrderMark) {
  const QByteArray bytes("\xEF\xBB\xBFx\r\ny\rz\n\xF0\x9F\x98\x80");
  const auto text = utf8::decode(bytes);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->front(), QChar(0xFEFF));
  EXPECT_EQ(text->toUtf8(), bytes);
}

// A long text is checked and decoded in pieces, one a thread: this one is
// cut at half its length with two threads and at thirds with more. Well- and
// ill-formed sequences placed at the start, around those cuts and at the end
// are told apart and decoded as in one piece.
TEST(Utf8, ALongTextDecodesAsItsShortPieces) {
  // One repeat is 12 bytes, so a third (1,200,000) and the half (1,800,000) both fall between
  // repeats.
  const QByteArray filler = QByteArray("ab\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\n").repeated(300'000);
  const QByteArray cases[] = {"\xEF\xBB\xBF", "\xF0\x9F\x98\x80", "\xE2\x82\xAC", "\xEF\xBB\xBF\xEF\xBB\xBF",
                              "\x80",         "\xE2\x82",         "\xF0\x9F\x98", "\xED\xA0\x80",
                              "\xC0\xAF"};
  for (const QByteArray& piece : cases) {
    for (const qsizetype at :
         {qsizetype(0), filler.size() / 3 - 2, filler.size() / 3 - 1, filler.size() / 3, filler.size() / 3 + 1,
          filler.size() / 2 - 2, filler.size() / 2 - 1, filler.size() / 2, filler.size() / 2 + 1, filler.size()}) {
      QByteArray bytes = filler;
      bytes.insert(at, piece);
      const auto text = utf8::decode(bytes);
      // The verdict is not fixed per piece: two bytes before a cut lies inside the four-byte
      // character, so even a well-formed piece makes the text ill-formed there.
      ASSERT_EQ(text.has_value(), utf8::isValid(bytes)) << piece.toHex().toStdString() << " at " << at;
      if (text) {
        EXPECT_EQ(text->toUtf8(), bytes) << piece.toHex().toStdString() << " at " << at;
      }
    }
  }
}
