// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The line rule of a front matter: a block that opens with a fence line as
// the text's first line and closes with the next fence line among the first
// 400 lines. The block scanner, the registry's front-matter guard and the
// front-matter extension all read front matter through this one rule, so they
// never disagree about where it is.
#include <QStringView>
#include <optional>

namespace nv::FrontMatterLines {

// The opening line and its closing line lie within this many lines.
inline constexpr int lineLimit = 400;

// Whether a line, given without its terminator, is a fence line: equal to
// `fence` unit for unit once trailing spaces and tabs are dropped. Leading
// whitespace is kept, so " ---" is no fence line.
bool isFenceLine(QStringView line, QStringView fence);

struct Span {
  // After the closing fence line and its terminator; absent while unclosed.
  std::optional<qsizetype> closedEnd;
  // How far the front matter reaches or may come to reach: `closedEnd`, else
  // the end of the text or the start of line 400, whichever comes first.
  qsizetype reach = 0;
  friend bool operator==(const Span&, const Span&) = default;
};

// Lines end at LF, CR, CR LF, U+0085, U+2028 and U+2029. Absent when the
// first line of `text` is not a fence line (an empty text has none).
std::optional<Span> scan(QStringView text, QStringView fence);

}  // namespace nv::FrontMatterLines
