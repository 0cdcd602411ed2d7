// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/text/UnicodeScalars.h"

#include <QChar>
#include <algorithm>

namespace nv::platform::textutil {

namespace {

// Calls `visit(scalar, start, length)` for each scalar; a lone surrogate is
// reported as itself with length 1.
template <typename Visit>
void forEachScalar(QStringView text, Visit visit) {
  for (qsizetype i = 0; i < text.size();) {
    const char16_t unit = text[i].unicode();
    // A high surrogate in the last position fails the length test before the next unit is read, so
    // it goes to the branch below as a lone one.
    if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
      visit(QChar::surrogateToUcs4(unit, text[i + 1].unicode()), i, 2);
      i += 2;
    } else {
      visit(char32_t(unit), i, 1);
      i += 1;
    }
  }
}

}  // namespace

qsizetype utf8Length(QStringView text) {
  qsizetype bytes = 0;
  forEachScalar(text, [&](char32_t scalar, qsizetype, qsizetype) {
    // U+00E9 counts 2 bytes and U+1F600 counts 4. A lone surrogate lies between 0x800 and 0xFFFF,
    // so it counts 3, the UTF-8 size of U+FFFD.
    bytes += scalar < 0x80 ? 1 : scalar < 0x800 ? 2 : scalar < 0x10000 ? 3 : 4;
  });
  return bytes;
}

qsizetype scalarCount(QStringView text) {
  qsizetype count = 0;
  forEachScalar(text, [&](char32_t, qsizetype, qsizetype) { ++count; });
  return count;
}

int compareScalarOrder(QStringView a, QStringView b) {
  // Surrogates move above U+E000 to U+FFFF; the first differing units then
  // decide as their scalars would.
  const auto rank = [](char16_t unit) -> int {
    if (unit < 0xD800) return unit;
    // U+E000 to U+FFFF become 0xD800 to 0xF7FF and surrogates 0xF800 to 0xFFFF. The two blocks
    // swap places without overlapping, so different units keep different ranks.
    return unit >= 0xE000 ? unit - 0x800 : unit + 0x2000;
  };
  const qsizetype common = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < common; ++i) {
    if (a[i] != b[i]) return rank(a[i].unicode()) - rank(b[i].unicode());
  }
  // With no difference in the common part, the shorter text comes first: "ab" against "abc" gives
  // -1.
  return int(a.size() > b.size()) - int(a.size() < b.size());
}

bool isCcOrCf(char32_t scalar) {
  const QChar::Category category = QChar::category(scalar);
  return category == QChar::Other_Control || category == QChar::Other_Format;
}

QString removeCcCf(QStringView text) {
  QString result;
  result.reserve(text.size());
  forEachScalar(text, [&](char32_t scalar, qsizetype start, qsizetype length) {
    // Copying the source units keeps a pair whole. Surrogates have a category of their own, so a
    // lone one stays.
    if (!isCcOrCf(scalar)) result.append(text.sliced(start, length));
  });
  return result;
}

QString replacingLoneSurrogates(QStringView text) {
  QString result = text.toString();
  for (qsizetype i = 0; i < result.size(); ++i) {
    const char16_t unit = result[i].unicode();
    if (QChar::isHighSurrogate(unit) && i + 1 < result.size() && QChar::isLowSurrogate(result[i + 1].unicode())) {
      ++i;
    } else if (QChar::isSurrogate(unit)) {
      // One unit replaces one unit, so the length and the offsets after it stay the same.
      result[i] = QChar(QChar::ReplacementCharacter);
    }
  }
  return result;
}

bool isBoundary(QStringView text, qsizetype offset) {
  if (offset < 0 || offset > text.size()) return false;
  // Both ends must be settled before the units on either side are read, since one of them does not
  // exist there.
  if (offset == 0 || offset == text.size()) return true;
  const char16_t before = text[offset - 1].unicode();
  const char16_t after = text[offset].unicode();
  if (QChar::isHighSurrogate(before) && QChar::isLowSurrogate(after)) return false;
  return !(before == u'\r' && after == u'\n');
}

}  // namespace nv::platform::textutil
