// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/commands/LineEndings.h"

#include <algorithm>

#include "Platform/text/TextUtil.h"

namespace nv {

// Tells LF from CR LF around an offset, converts text to one of them, measures single breaks and
// compares texts. For a last line without a break, lineEndAt relies on lineBreakLengthEndingAt to
// look at the break before it, and falls back to LF when there is none.
QString lineEndAt(QStringView text, qsizetype offset) {
  static const QString lf = QStringLiteral("\n");
  static const QString crlf = QStringLiteral("\r\n");
  const qsizetype at = std::clamp<qsizetype>(offset, 0, text.size());
  const platform::Range line = platform::textutil::lineRange(text, platform::Range(at, 0));
  if (line.length > 0 && text[line.end() - 1] == u'\n') {
    return line.length >= 2 && text[line.end() - 2] == u'\r' ? crlf : lf;
  }
  if (line.location == 0) return lf;
  return lineBreakLengthEndingAt(text, line.location) == 2 ? crlf : lf;
}

QString convertLineEndings(const QString& text, QStringView lineEnd) {
  QString converted = text;
  // Reducing to LF first keeps an existing CR LF from becoming CR CR LF: "a\r\nb\nc" turns into
  // "a\nb\nc", then "a\r\nb\r\nc".
  converted.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  if (lineEnd != u"\n") converted.replace(u'\n', lineEnd.toString());
  return converted;
}

qsizetype lineBreakLengthAt(QStringView text, qsizetype offset) {
  if (offset < 0 || offset >= text.size()) return 0;
  if (text[offset] == u'\n') return 1;
  return text[offset] == u'\r' && offset + 1 < text.size() && text[offset + 1] == u'\n' ? 2 : 0;
}

qsizetype lineBreakLengthEndingAt(QStringView text, qsizetype offset) {
  // Unlike in lineBreakLengthAt, an offset equal to the text's size is valid, as the unit before
  // it is read.
  if (offset <= 0 || offset > text.size() || text[offset - 1] != u'\n') return 0;
  return offset >= 2 && text[offset - 2] == u'\r' ? 2 : 1;
}

bool isSameTextContent(const QString& a, const QString& b) {
  if (&a == &b || a.isSharedWith(b)) return true;
  if (a.size() != b.size()) return false;
  constexpr qsizetype chunk = 16384;
  for (qsizetype at = 0; at < a.size(); at += chunk) {
    // The last chunk is cut to what is left: 20000 units compare as 16384 and 3616.
    const qsizetype n = std::min(chunk, a.size() - at);
    if (!platform::textutil::sameContent(QStringView(a).sliced(at, n), QStringView(b).sliced(at, n))) return false;
  }
  return true;
}

}  // namespace nv
