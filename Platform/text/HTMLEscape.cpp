// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/text/HTMLEscape.h"

#include <algorithm>
#include <cstdint>

#include "Platform/text/StringAppend.h"
#include "Platform/text/UnitSearch.h"

namespace nv {

namespace {

// Inlined: it is asked twice for every special character of the text.
[[gnu::always_inline]] inline QStringView entity(char16_t c) {
  switch (c) {
    case u'&':
      return u"&amp;";
    case u'<':
      return u"&lt;";
    case u'>':
      return u"&gt;";
    case u'"':
      return u"&quot;";
    default:
      return {};
  }
}

}  // namespace

void appendHTMLEscaped(QString& out, QStringView text) {
  static constexpr platform::unitsearch::UnitSet special{u'&', u'<', u'>', u'"'};
  const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
  const qsizetype n = text.size();
  // Most texts between two spans are short: each unit is looked at once and
  // written as it is or as its entity, then the whole appended.
  constexpr qsizetype shortText = 8;
  if (n < shortText) {
    constexpr std::uint64_t specialBits = (1ull << u'&') | (1ull << u'<') | (1ull << u'>') | (1ull << u'"');
    char16_t escaped[shortText * 6];
    char16_t* to = escaped;
    for (qsizetype i = 0; i < n; ++i) {
      const char16_t c = units[i];
      if (c < 64 && ((specialBits >> c) & 1)) {
        const QStringView e = entity(c);
        to = std::copy(e.utf16(), e.utf16() + e.size(), to);
      } else {
        *to++ = c;
      }
    }
    platform::appendUnits(out, escaped, to - escaped);
    return;
  }
  const qsizetype first = special.find(units, 0, n);
  if (first >= n) {
    platform::appendUnits(out, units, n);
    return;
  }
  // The escaped length first, so that the output grows once and the runs
  // between special characters are copied whole into it.
  qsizetype length = n;
  for (qsizetype i = first; i < n; i = special.find(units, i + 1, n)) length += entity(units[i]).size() - 1;
  char16_t* to = platform::appendRoom(out, length);
  qsizetype runStart = 0;
  for (qsizetype i = first; i < n; i = special.find(units, i + 1, n)) {
    to = std::copy(units + runStart, units + i, to);
    const QStringView escaped = entity(units[i]);
    to = std::copy(escaped.utf16(), escaped.utf16() + escaped.size(), to);
    runStart = i + 1;
  }
  std::copy(units + runStart, units + n, to);
}

QString htmlEscape(QStringView text) {
  QString out;
  out.reserve(text.size() + 8);
  appendHTMLEscaped(out, text);
  return out;
}

}  // namespace nv
