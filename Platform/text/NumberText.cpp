// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/text/NumberText.h"

#include <locale.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>

namespace nv::platform {

namespace {

// Converts doubles to and from text independently of the process locale. Parsing passes strtod_l a
// "C" locale made on first use and kept from then on; formatting relies on std::to_chars, which
// ignores locales.
locale_t cLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

}  // namespace

std::optional<double> parseDouble(QStringView text) {
  if (text.isEmpty()) return std::nullopt;
  QByteArray bytes;
  bytes.reserve(text.size());
  for (QChar c : text) {
    const char16_t u = c.unicode();
    // strtod would skip leading whitespace; the conversion takes the text as it is.
    if (u == 0 || u > 0x7F || u == ' ' || (u >= 0x09 && u <= 0x0D)) return std::nullopt;
    bytes.append(static_cast<char>(u));
  }
  const char* begin = bytes.constData();
  char* end = nullptr;
  const double value = strtod_l(begin, &end, cLocale());
  // Parsing stops at the first unit that cannot belong to the number: "1.5x" ends at 3 of 4 and is
  // refused. Overflow is no failure, so "1e999" gives infinity.
  if (end != begin + bytes.size()) return std::nullopt;
  return value;
}

QString formatDouble(double value) {
  if (std::isnan(value)) return QStringLiteral("nan");
  if (std::isinf(value)) return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  QString text = QString::fromLatin1(buffer, result.ptr - buffer);
  // 12.0 comes out as "12" and gains ".0"; "1e+30" already has an exponent and stays.
  if (!text.contains(u'.') && !text.contains(u'e')) text += QStringLiteral(".0");
  return text;
}

}  // namespace nv::platform
