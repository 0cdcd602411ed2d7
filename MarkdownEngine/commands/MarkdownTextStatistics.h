// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Word, character and CJK counts of a document or of a selection, as the
// host shows them, and the counting itself (pure; any thread).
#include <QList>
#include <QString>

#include "Platform/text/Range.h"

namespace nv {
namespace platform::workqueue {
class SerialQueue;
}

struct MarkdownTextStatistics {
  int words = 0;       // each CJK character is a word of its own
  int characters = 0;  // without whitespace
  int cjkCharacters = 0;
  bool isSelection = false;

  // 230 Latin words or 400 CJK characters a minute, rounded up; 0 only
  // for no words.
  int readingMinutes() const;

  friend bool operator==(const MarkdownTextStatistics&, const MarkdownTextStatistics&) = default;
};

// Counts the UTF-16 `ranges` of `text`, each on its own, and answers the
// sums with `isSelection`. Ranges outside the text are clipped to it.
MarkdownTextStatistics countTextStatistics(const QString& text, const QList<platform::Range>& ranges, bool isSelection);
// Pieces fed in order are counted as the one text they make: a word may
// run on from one piece into the next, and so may a surrogate pair.
class TextStatisticsCounter {
 public:
  // What the first character fed that starts or ends a word did: a piece
  // opening with a word start continues the word a piece before it ended in.
  enum class Opening { none, word, gap };

  void feed(QStringView piece);
  MarkdownTextStatistics statistics() const;
  Opening opening() const { return opening_; }
  bool endsInWord() const { return inWord_; }

 private:
  void add(char32_t scalar);
  void startWord();
  void endWord();

  int words_ = 0;
  int characters_ = 0;
  int cjk_ = 0;
  bool inWord_ = false;
  Opening opening_ = Opening::none;
  char16_t pendingHigh_ = 0;  // a high surrogate waiting for its partner
};

// The one serial queue of the process that counts, "norvel.text-statistics"
// at utility priority; made on first use.
platform::workqueue::SerialQueue& textStatisticsQueue();

}  // namespace nv
