// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// User-perceived characters (grapheme clusters; CR LF is one) of a text, by
// index, and the whitespace test of one such character.
#include <QString>
#include <QStringView>
#include <vector>

namespace nv::platform::textutil {

class Characters {
 public:
  // `text` must outlive this object.
  explicit Characters(QStringView text);

  qsizetype size() const { return qsizetype(bounds_.size()) - 1; }
  // Character `i`, 0 <= i < size().
  QStringView at(qsizetype i) const {
    Q_ASSERT(i >= 0 && i < size());
    return text_.mid(bounds_[i], bounds_[i + 1] - bounds_[i]);
  }
  // True when character `i` (0 <= i < size()) is exactly the single unit `c`.
  bool is(qsizetype i, char16_t c) const {
    Q_ASSERT(i >= 0 && i < size());
    return bounds_[i + 1] - bounds_[i] == 1 && text_[bounds_[i]] == c;
  }
  // Characters [from, to), 0 <= from <= to <= size().
  QStringView slice(qsizetype from, qsizetype to) const {
    Q_ASSERT(0 <= from && from <= to && to <= size());
    return text_.mid(bounds_[from], bounds_[to] - bounds_[from]);
  }
  // Characters [from, end), 0 <= from <= size().
  QStringView from(qsizetype from) const {
    Q_ASSERT(from >= 0 && from <= size());
    return text_.mid(bounds_[from]);
  }

 private:
  QStringView text_;
  std::vector<qsizetype> bounds_;  // size() + 1 offsets into text_
};

// True when the first code point of the character is whitespace or a newline
// (charset::isWhitespaceOrNewline: the no-break space included).
bool beginsWithWhitespaceOrNewline(QStringView character);

// The first code point of the character (a surrogate pair read whole); 0 for
// an empty text.
inline char32_t firstScalar(QStringView character) {
  if (character.isEmpty()) return 0;
  if (character.size() >= 2 && character[0].isHighSurrogate() && character[1].isLowSurrogate()) {
    return QChar::surrogateToUcs4(character[0], character[1]);
  }
  return character[0].unicode();
}

}  // namespace nv::platform::textutil
