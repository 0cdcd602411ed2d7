// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding a note's first bytes: marks, strict UTF-8 with a cut tail, the
// encoding detector, and the lossy last resort.
#include <gtest/gtest.h>

#include <unicode/ucnv.h>

#include "Preview/NoteText.h"

namespace nv {
namespace {

// Builds note bytes in known encodings and checks the text decoded from them. One helper writes
// UTF-16 in either byte order and the other converts through ICU, so each expected string is also
// the source of its input. The cut flag passed to the decoder decides whether an incomplete last
// character is dropped or kept as a broken tail. Bytes without a mark that are not UTF-8 go on to
// detection, and then to replacement characters.
QByteArray utf16(const QString& text, bool littleEndian) {
  QByteArray bytes;
  for (const QChar c : text) {
    // Splitting the unit by value makes the byte order independent of the machine's own.
    const char16_t unit = c.unicode();
    const char low = char(unit & 0xFF);
    const char high = char(unit >> 8);
    bytes.append(littleEndian ? low : high).append(littleEndian ? high : low);
  }
  return bytes;
}

// `text` in an encoding of ICU's, for the notes the detector must find.
QByteArray encoded(const QString& text, const char* encoding) {
  // ICU functions return at once if the status they are given already holds a failure, so it must
  // start at zero.
  UErrorCode status = U_ZERO_ERROR;
  // Four bytes for each UTF-16 unit, and four to spare, leave room for the longest encodings used
  // here.
  QByteArray bytes(text.size() * 4 + 4, '\0');
  // Source and target sizes are in bytes, hence twice the unit count. Reading the string's memory
  // as UTF-16LE relies on a little-endian machine.
  const int32_t length = ucnv_convert(encoding, "UTF-16LE", bytes.data(), int32_t(bytes.size()),
                                      reinterpret_cast<const char*>(text.utf16()), int32_t(text.size() * 2), &status);
  EXPECT_TRUE(U_SUCCESS(status)) << encoding;
  // Drops the zero bytes left over after the converted text.
  bytes.truncate(length);
  return bytes;
}

TEST(NoteText, DecodesMarksAndStrictUTF8) {
  const QString note = QStringLiteral("# Notes\n\nCafé 😀\n");
  struct Case {
    const char* name;
    QByteArray bytes;
    bool cut;
    QString text;
  };
  const QByteArray le = QByteArray("\xFF\xFE", 2);
  const QByteArray be = QByteArray("\xFE\xFF", 2);
  // Six bytes, two for each unit. The first 4 end between the surrogates, 5 end inside the low one
  // and 3 inside the high one; all must decode to "a" alone.
  const QByteArray pair = utf16(QStringLiteral("a😀"), true);  // a, high, low
  const Case cases[] = {
      {"empty", {}, false, {}},
      {"empty cut", {}, true, {}},
      {"plain UTF-8", note.toUtf8(), false, note},
      {"UTF-8 mark", "\xEF\xBB\xBF" + note.toUtf8(), false, note},
      {"UTF-16LE mark", le + utf16(note, true), false, note},
      {"UTF-16BE mark", be + utf16(note, false), false, note},
      {"UTF-16LE repeated mark", le + utf16(QStringLiteral("\uFEFF\uFEFF") + note, true), false, note},
      {"UTF-16BE repeated mark", be + utf16(QStringLiteral("\uFEFF") + note, false), false, note},
      // The cut parted a surrogate pair, and then one byte more.
      {"UTF-16 cut in a pair", le + pair.first(4), true, QStringLiteral("a")},
      {"UTF-16 cut inside a unit", le + pair.first(5), true, QStringLiteral("a")},
      {"UTF-16 cut after a high unit's byte", le + pair.first(3), true, QStringLiteral("a")},
      // A cut inside the last character loses it, with no U+FFFD.
      {"UTF-8 cut after 1 of 4 bytes", "note " + QStringLiteral("😀").toUtf8().first(1), true, QStringLiteral("note ")},
      {"UTF-8 cut after 3 of 4 bytes", "note " + QStringLiteral("😀").toUtf8().first(3), true, QStringLiteral("note ")},
      {"UTF-8 cut after 2 of 3 bytes", "mark \xE2\x82", true, QStringLiteral("mark ")},
  };
  for (const Case& c : cases) EXPECT_EQ(decodeNoteText(c.bytes, c.cut), c.text) << c.name;
}

// The counterpart of the cut rows above: the same three bytes of a four-byte character, but at the
// true end of the file. They must leave some trace in the text.
TEST(NoteText, ABrokenTailIsKeptWhenTheFileWasNotCut) {
  const QByteArray bytes = "note " + QStringLiteral("😀").toUtf8().first(3);
  const QString text = decodeNoteText(bytes, false);
  EXPECT_TRUE(text.startsWith(u"note ")) << qPrintable(text);
  // "note " is 5 units long, so anything more comes from the broken tail. What it decodes to is
  // left open.
  EXPECT_GT(text.size(), 5) << qPrintable(text);
}

TEST(NoteText, NotesWithoutAMarkInOtherEncodingsAreDetected) {
  struct Case {
    const char* encoding;
    QString text;
  };
  // None of these texts is valid UTF-8 once encoded, so strict decoding cannot accept them first.
  // The dash and curly quotes in the last one have codes in windows-1252 but not in ISO 8859-1,
  // which tells the two apart.
  const Case cases[] = {
      {"GB18030",
       QStringLiteral("# 读书笔记\n\n这是一个用于测试的笔记，里面有一些中文字符。我们希望预览能够正确地显示它们，"
                      "而不是一堆乱码。今天天气很好，我们去公园散步，看见了很多花和树。\n")},
      {"Shift_JIS", QStringLiteral("# 日本語のノート\n\nこれはプレビューの試験に使うノートです。プレビューはこの文章を"
                                   "正しく表示するべきです。今日は天気が良いので、公園を散歩しました。\n")},
      {"windows-1252", QStringLiteral("# Café notes\n\nThe crème brûlée at the café was naïve — “perfect”, said the "
                                      "garçon, with a façade of confidence. Déjà vu.\n")},
  };
  for (const Case& c : cases) {
    const QByteArray bytes = encoded(c.text, c.encoding);
    ASSERT_FALSE(bytes.isEmpty()) << c.encoding;
    EXPECT_EQ(decodeNoteText(bytes, false), c.text) << c.encoding;
  }
}

TEST(NoteText, WhatNothingDecodesGetsReplacementCharacters) {
  // Bytes that no detected encoding converts without an illegal sequence.
  const QByteArray bytes("\xC3\x28\x81\x8D\x8F\x90\x9D", 7);
  const QString text = decodeNoteText(bytes, false);
  EXPECT_FALSE(text.isEmpty());
  // Two outcomes pass: the lossy UTF-8 reading exactly, or a text without any U+FFFD, in case the
  // detector finds an encoding that fits.
  EXPECT_TRUE(text == QString::fromUtf8(bytes) || !text.contains(QChar::ReplacementCharacter)) << qPrintable(text);
}

}  // namespace
}  // namespace nv
