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

// The running count of one range; scalars are fed one at a time.
struct StatisticsCounter {
  int words = 0;
  int characters = 0;
  int cjk = 0;
  bool inWord = false;

  void startWord() {
    if (!inWord) ++words;
    inWord = true;
  }

  void add(char32_t c) {
    if (c < 0x80) {
      if ((c >= 9 && c <= 13) || c == U' ') {
        inWord = false;
      } else if (platform::charset::isAsciiLetterOrDigit(c)) {
        ++characters;
        startWord();
      } else if (c == U'\'') {
        ++characters;
      } else {
        ++characters;
        inWord = false;
      }
      return;
    }
    if (statisticsIsCJK(c)) {
      ++characters;
      ++words;
      ++cjk;
      inWord = false;
      return;
    }
    if (platform::charset::isWhitespaceOrNewline(c)) {
      inWord = false;
      return;
    }
    const QChar::Category category = QChar::category(c);
    if (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing || c == 0xFE0F || c == 0x200D) return;
    ++characters;
    if (platform::charset::isAlphanumeric(c))
      startWord();
    else if (c != 0x2019)
      inWord = false;
  }
};

}  // namespace

platform::workqueue::SerialQueue& textStatisticsQueue() {
  static platform::workqueue::SerialQueue queue(QStringLiteral("norvel.text-statistics"),
                                                platform::workqueue::QualityOfService::utility);
  return queue;
}

int MarkdownTextStatistics::readingMinutes() const {
  if (words == 0) return 0;
  const double minutes = double(words - cjkCharacters) / 230.0 + double(cjkCharacters) / 400.0;
  return std::max(1, int(std::ceil(minutes)));
}

namespace {

// Feeds units [from, to) of `units` to `counter`, pairing surrogates across
// calls through `pendingHigh`.
void statisticsFeed(const char16_t* units, qsizetype from, qsizetype to, StatisticsCounter& counter,
                    char16_t& pendingHigh) {
  std::array<char16_t, statisticsChunkUnits> buffer;
  for (qsizetype chunk = from; chunk < to; chunk += statisticsChunkUnits) {
    const qsizetype count = std::min(statisticsChunkUnits, to - chunk);
    std::copy(units + chunk, units + chunk + count, buffer.begin());
    for (qsizetype i = 0; i < count; ++i) {
      const char16_t unit = buffer[i];
      if (QChar::isHighSurrogate(unit)) {
        pendingHigh = unit;  // an earlier unpaired one counts as nothing
        continue;
      }
      if (QChar::isLowSurrogate(unit)) {
        if (pendingHigh) counter.add(QChar::surrogateToUcs4(pendingHigh, unit));
        pendingHigh = 0;
        continue;
      }
      pendingHigh = 0;
      counter.add(unit);
    }
  }
}

void statisticsAdd(MarkdownTextStatistics& result, const StatisticsCounter& counter) {
  result.words += counter.words;
  result.characters += counter.characters;
  result.cjkCharacters += counter.cjk;
}

}  // namespace

MarkdownTextStatistics countTextStatistics(const QString& text, const QList<platform::Range>& ranges,
                                           bool isSelection) {
  MarkdownTextStatistics result;
  result.isSelection = isSelection;
  const char16_t* units = reinterpret_cast<const char16_t*>(text.constData());
  for (const platform::Range& range : ranges) {
    if (range.isNotFound()) continue;
    const qsizetype start = std::clamp<qsizetype>(range.location, 0, text.size());
    const qsizetype end = std::clamp<qsizetype>(range.location + range.length, start, text.size());
    StatisticsCounter counter;
    char16_t pendingHigh = 0;  // a high surrogate waiting for its partner, across chunks too
    statisticsFeed(units, start, end, counter, pendingHigh);
    statisticsAdd(result, counter);
  }
  return result;
}

MarkdownTextStatistics countVisibleTextStatistics(QStringView text, const QList<platform::Range>& hidden) {
  MarkdownTextStatistics result;
  const char16_t* units = reinterpret_cast<const char16_t*>(text.utf16());
  StatisticsCounter counter;
  char16_t pendingHigh = 0;
  qsizetype cursor = 0;
  for (const platform::Range& range : hidden) {
    if (range.end() > text.size()) continue;
    if (cursor < range.location) statisticsFeed(units, cursor, range.location, counter, pendingHigh);
    cursor = std::max(cursor, range.end());
  }
  if (cursor < text.size()) statisticsFeed(units, cursor, text.size(), counter, pendingHigh);
  statisticsAdd(result, counter);
  return result;
}

}  // namespace nv
