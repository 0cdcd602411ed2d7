// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/commands/MarkdownTextStatistics.h"

#include <QChar>
#include <algorithm>
#include <array>
#include <cmath>

#include "Platform/runtime/WorkQueue.h"
#include "Platform/text/CharacterSets.h"

namespace nv {

namespace {

// Units read at a time, so that long texts never copy as a whole.
constexpr qsizetype statisticsChunkUnits = 8192;

// Hangul, kana, CJK ideographs with their extensions and compatibility forms.
bool statisticsIsCJK(char32_t c) {
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3040 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) ||
         (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x2EBEF) || (c >= 0x30000 && c <= 0x323AF);
}

}  // namespace

// A word is counted at its first character, so text that stops in the middle of a word needs no
// closing step.
void TextStatisticsCounter::startWord() {
  if (!inWord_) ++words_;
  inWord_ = true;
  // Only the first start or end of a word sets the opening; later ones leave it alone.
  if (opening_ == Opening::none) opening_ = Opening::word;
}

void TextStatisticsCounter::endWord() {
  inWord_ = false;
  if (opening_ == Opening::none) opening_ = Opening::gap;
}

// Sorts one code point into whitespace, CJK, mark, word character or separator. "don't go" gives 7
// characters and 2 words.
void TextStatisticsCounter::add(char32_t c) {
  if (c < 0x80) {
    if ((c >= 9 && c <= 13) || c == U' ') {
      endWord();
    } else if (platform::charset::isAsciiLetterOrDigit(c)) {
      ++characters_;
      // An underscore or a hyphen takes the last branch instead, so "well-known" counts as two
      // words.
      startWord();
    } else if (c == U'\'') {
      // An apostrophe counts as a character but leaves the word state alone, so it neither splits
      // "don't" nor starts a word by itself.
      ++characters_;
    } else {
      ++characters_;
      endWord();
    }
    return;
  }
  if (statisticsIsCJK(c)) {
    ++characters_;
    ++words_;
    ++cjk_;
    // Closes the word on both sides of the character: "a中b" is three words and three characters.
    endWord();
    return;
  }
  if (platform::charset::isWhitespaceOrNewline(c)) {
    endWord();
    return;
  }
  const QChar::Category category = QChar::category(c);
  // These add nothing and leave the word open, so "e" followed by a combining accent is one
  // character within its word.
  if (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing || c == 0xFE0F || c == 0x200D) return;
  ++characters_;
  if (platform::charset::isAlphanumeric(c))
    startWord();
  else if (c != 0x2019)
    endWord();
}

void TextStatisticsCounter::feed(QStringView piece) {
  // Read a chunk at a time, so that long texts never copy as a whole.
  std::array<char16_t, statisticsChunkUnits> buffer;
  const auto* units = reinterpret_cast<const char16_t*>(piece.utf16());
  const qsizetype size = piece.size();
  for (qsizetype chunk = 0; chunk < size; chunk += statisticsChunkUnits) {
    const qsizetype count = std::min(statisticsChunkUnits, size - chunk);
    std::copy(units + chunk, units + chunk + count, buffer.begin());
    for (qsizetype i = 0; i < count; ++i) {
      const char16_t unit = buffer[i];
      if (QChar::isHighSurrogate(unit)) {
        pendingHigh_ = unit;  // an earlier unpaired one counts as nothing
        continue;
      }
      if (QChar::isLowSurrogate(unit)) {
        // A low surrogate without a waiting high one counts as nothing. The high one is kept in a
        // member, so a pair also joins across chunks and across calls.
        if (pendingHigh_) add(QChar::surrogateToUcs4(pendingHigh_, unit));
        pendingHigh_ = 0;
        continue;
      }
      pendingHigh_ = 0;
      add(unit);
    }
  }
}

// May be called between pieces, as it changes nothing. A high surrogate still waiting is not
// included, and isSelection stays false for the caller to set.
MarkdownTextStatistics TextStatisticsCounter::statistics() const {
  MarkdownTextStatistics result;
  result.words = words_;
  result.characters = characters_;
  result.cjkCharacters = cjk_;
  return result;
}

platform::workqueue::SerialQueue& textStatisticsQueue() {
  // A local static is initialised once, even when several threads make the first call together.
  static platform::workqueue::SerialQueue queue(QStringLiteral("norvel.text-statistics"),
                                                platform::workqueue::QualityOfService::utility);
  return queue;
}

int MarkdownTextStatistics::readingMinutes() const {
  if (words == 0) return 0;
  // 660 words of which 200 are CJK give 460 / 230 + 200 / 400 = 2.5, shown as 3 minutes.
  const double minutes = double(words - cjkCharacters) / 230.0 + double(cjkCharacters) / 400.0;
  return std::max(1, int(std::ceil(minutes)));
}

MarkdownTextStatistics countTextStatistics(const QString& text, const QList<platform::Range>& ranges,
                                           bool isSelection) {
  MarkdownTextStatistics result;
  result.isSelection = isSelection;
  for (const platform::Range& range : ranges) {
    if (range.isNotFound()) continue;
    const qsizetype start = std::clamp<qsizetype>(range.location, 0, text.size());
    // The lower bound is start, so the length is never negative. In a text of 10 units, a range at
    // 8 of length 5 is cut to 8 to 10.
    const qsizetype end = std::clamp<qsizetype>(range.location + range.length, start, text.size());
    // A fresh counter for each range keeps words from running across the gap; a word divided
    // between two ranges counts once in each.
    TextStatisticsCounter counter;
    counter.feed(QStringView(text).sliced(start, end - start));
    const MarkdownTextStatistics counted = counter.statistics();
    result.words += counted.words;
    result.characters += counted.characters;
    result.cjkCharacters += counted.cjkCharacters;
  }
  return result;
}

}  // namespace nv
