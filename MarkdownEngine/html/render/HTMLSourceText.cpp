// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/html/render/HTMLSourceText.h"

#include <algorithm>

namespace nv::htmlsource {

namespace {

// Length of the line end at `i`: 2 for CR LF, 1 for LF or a lone CR, else 0.
qsizetype lineEndLength(QStringView text, qsizetype i) {
  // `i` must lie inside `text`, since the unit is read without a check.
  if (text[i] == u'\n') return 1;
  if (text[i] != u'\r') return 0;
  // The bounds test comes first because a CR may be the last unit of the text.
  return i + 1 < text.size() && text[i + 1] == u'\n' ? 2 : 1;
}

}  // namespace

QStringView slice(QStringView text, platform::Range range) {
  // A range that starts before the text loses the part outside: location -2 with length 5 gives
  // start 0 and end 3.
  const qsizetype start = std::clamp<qsizetype>(range.location, 0, text.size());
  // A negative length counts as zero, and `start` as the lower bound keeps end - start from going
  // negative in sliced().
  const qsizetype end =
      std::clamp<qsizetype>(range.location + std::max<qsizetype>(range.length, 0), start, text.size());
  return text.sliced(start, end - start);
}

std::vector<QStringView> lines(QStringView text) {
  std::vector<QStringView> result;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size();) {
    const qsizetype length = lineEndLength(text, i);
    if (length == 0) {
      ++i;
      continue;
    }
    result.push_back(text.sliced(start, i - start));
    i += length;
    start = i;
  }
  // Runs even when no line end was found, so the result has at least one element; quoteHTML relies
  // on this when it takes the first line.
  result.push_back(text.sliced(start));
  return result;
}

QString replacingLineEnds(QStringView text, QStringView replacement) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size();) {
    const qsizetype length = lineEndLength(text, i);
    if (length == 0) {
      out += text[i++];
    } else {
      out += replacement;
      i += length;
    }
  }
  return out;
}

}  // namespace nv::htmlsource
