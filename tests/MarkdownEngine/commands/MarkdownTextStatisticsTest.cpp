// SPDX-License-Identifier: GPL-3.0-or-later
// Counting words, characters and CJK characters, and the reading time.
#include <gtest/gtest.h>

#include "MarkdownEngine/commands/MarkdownTextStatistics.h"

namespace nv {
namespace {

using platform::Range;

MarkdownTextStatistics countWhole(const QString& text) {
  return countTextStatistics(text, {Range(0, text.size())}, false);
}

TEST(MarkdownTextStatistics, CountsWordsCharactersAndCJK) {
  const struct {
    const char* text;
    int words, characters, cjk;
  } cases[] = {
      {"", 0, 0, 0},
      {"don't", 1, 5, 0},
      {"don\u2019t", 1, 5, 0},
      {"l'\u00e9t\u00e9", 1, 5, 0},
      {"well-known", 2, 10, 0},
      {"e-mail:", 2, 7, 0},
      {"\u6f22\u5b57abc", 3, 5, 2},
      {"e\u0301", 1, 1, 0},                       // a combining accent is no character of its own
      {"\U0001F44D\U0001F3FD\uFE0F", 0, 2, 0},    // emoji with a skin tone and a variation selector
      {"two  words\n\tand\u00a0more", 4, 15, 0},  // ASCII and Unicode whitespace
      {"\uac00\ud7a3 \u3042", 3, 3, 3},           // Hangul syllables and Hiragana
      {"\U00020000x", 2, 2, 1},                   // an ideograph beyond the basic plane
      {"a\u200db", 1, 2, 0},                      // a zero-width joiner keeps the word
  };
  for (const auto& c : cases) {
    const MarkdownTextStatistics stats = countWhole(QString::fromUtf8(c.text));
    EXPECT_EQ(stats.words, c.words) << c.text;
    EXPECT_EQ(stats.characters, c.characters) << c.text;
    EXPECT_EQ(stats.cjkCharacters, c.cjk) << c.text;
    EXPECT_FALSE(stats.isSelection);
  }
}

TEST(MarkdownTextStatistics, ASurrogatePairAcrossAChunkBoundaryIsOneCharacter) {
  // The pair straddles units 8191 and 8192, the first chunk's end.
  QString text(8191, QLatin1Char(' '));
  text += QString::fromUcs4(U"\U00020000");
  text += QStringLiteral(" end");
  const MarkdownTextStatistics stats = countWhole(text);
  EXPECT_EQ(stats.characters, 4);
  EXPECT_EQ(stats.cjkCharacters, 1);
  EXPECT_EQ(stats.words, 2);
}

TEST(MarkdownTextStatistics, UnpairedSurrogatesCountAsNothing) {
  const QString text = QString(QChar(0xD800)) + QStringLiteral("ab") + QChar(0xDC00) + QStringLiteral("c");
  const MarkdownTextStatistics stats = countWhole(text);
  EXPECT_EQ(stats.characters, 3);
  EXPECT_EQ(stats.words, 1);  // a lone surrogate leaves the word as it is
}

TEST(MarkdownTextStatistics, RangesCountEachOnTheirOwn) {
  const QString text = QStringLiteral("abc def");
  // "bc" and "de": a word does not carry over from one range to the next.
  const MarkdownTextStatistics stats = countTextStatistics(text, {Range(1, 2), Range(4, 2)}, true);
  EXPECT_EQ(stats, (MarkdownTextStatistics{2, 4, 0, true}));
}

// Pieces fed one after another count as the text they make, cut anywhere:
// inside a word, between an apostrophe and its word, inside a surrogate pair.
TEST(MarkdownTextStatistics, PiecesCountAsTheTextTheyMake) {
  const QString texts[] = {QStringLiteral("boldtext and more"), QStringLiteral("don't stop"),
                           QStringLiteral("a\U0001F44Db \u6f22\u5b57x"), QStringLiteral("e\u0301 well-known")};
  for (const QString& text : texts) {
    for (qsizetype cut = 0; cut <= text.size(); ++cut) {
      TextStatisticsCounter counter;
      counter.feed(QStringView(text).left(cut));
      counter.feed(QStringView(text).sliced(cut));
      EXPECT_EQ(counter.statistics(), countWhole(text)) << text.toStdString() << " cut at " << cut;
    }
  }
}

TEST(MarkdownTextStatistics, ReadingMinutes) {
  const struct {
    int words, cjk, minutes;
  } cases[] = {{0, 0, 0}, {1, 0, 1}, {230, 0, 1}, {231, 0, 2}, {400, 400, 1}, {401, 401, 2}, {3, 2, 1}, {460, 0, 2}};
  for (const auto& c : cases)
    EXPECT_EQ((MarkdownTextStatistics{c.words, c.words, c.cjk, false}.readingMinutes()), c.minutes)
        << c.words << " words, " << c.cjk << " CJK";
}

}  // namespace
}  // namespace nv
