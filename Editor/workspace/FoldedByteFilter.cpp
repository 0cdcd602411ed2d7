// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/workspace/FoldedByteFilter.h"

#include <QString>
#include <algorithm>
#include <cstring>

#include "Platform/text/TextFolding.h"

namespace nv {

namespace {

// Searches raw bytes for a lower-case ASCII needle and, only when that fails, walks them as UTF-8
// looking for a character whose folding could still complete a match. The needle is never empty,
// as make() refuses such a query, and the search relies on this when it reads the first byte. Each
// answer about a character is kept in a hash, so a repeated character is folded once and testing a
// file changes the filter.
constexpr char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c; }

// The code point of the UTF-8 sequence at `at` and its length; a length of
// 0 for a malformed one.
std::pair<char32_t, int> decodeUtf8(const unsigned char* at, const unsigned char* end) {
  const unsigned char lead = *at;
  // The lead byte gives the length: 0xC3 lies from 0xC0 up to 0xDF, so 2. A continuation byte
  // (0x80 to 0xBF) cannot start a sequence and gives 0.
  int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || end - at < length) return {0, 0};
  // Keeps the lead byte's own bits: for C3 A9 the mask is 0x1F and leaves 3, and the loop makes (3
  // << 6) | 0x29 = 0xE9.
  char32_t code = lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    if ((at[i] & 0xC0) != 0x80) return {0, 0};
    code = (code << 6) | (at[i] & 0x3F);
  }
  return {code, length};
}

}  // namespace

std::optional<FoldedByteFilter> FoldedByteFilter::make(const QString& foldedNeedle) {
  if (foldedNeedle.isEmpty()) return std::nullopt;
  QByteArray needle;
  needle.reserve(foldedNeedle.size());
  for (const QChar c : foldedNeedle) {
    if (c.unicode() >= 0x80) return std::nullopt;
    needle.append(lowerAscii(char(c.unicode())));
  }
  return FoldedByteFilter(std::move(needle));
}

FoldedByteFilter::FoldedByteFilter(QByteArray needle) : needle_(std::move(needle)) {}

bool FoldedByteFilter::containsIgnoringCase(QByteArrayView bytes) const {
  const qsizetype length = needle_.size();
  if (bytes.size() < length) return false;
  const char first = needle_[0];
  const char firstUpper = first >= 'a' && first <= 'z' ? char(first - ('a' - 'A')) : first;
  const char* data = bytes.data();
  // The last place where the whole needle still fits: offset 6 for 10 bytes and a needle of 4. The
  // length check above keeps it from falling before the data.
  const char* const last = data + bytes.size() - length;
  const char* at = data;
  while (at <= last) {
    // The nearer of the first letter's two cases.
    const auto span = size_t(last - at + 1);
    const char* lower = static_cast<const char*>(std::memchr(at, first, span));
    // Once the lower-case letter is found, the upper-case one is sought only in front of it, so a
    // hit here is always the nearer of the two.
    const char* upper = firstUpper == first
                            ? nullptr
                            : static_cast<const char*>(std::memchr(at, firstUpper, lower ? size_t(lower - at) : span));
    const char* candidate = upper ? upper : lower;
    if (!candidate) return false;
    // The first byte has matched already, and a candidate never lies beyond `last`, so the
    // comparison stays inside the bytes.
    qsizetype i = 1;
    while (i < length && lowerAscii(candidate[i]) == needle_[i]) ++i;
    if (i == length) return true;
    at = candidate + 1;
  }
  return false;
}

bool FoldedByteFilter::staysApart(char32_t character) {
  const auto known = apart_.constFind(character);
  if (known != apart_.constEnd()) return known.value();
  bool apart = false;
  const QChar::Category category = QChar::category(character);
  // Marks vanish or join what stands before them.
  if (category != QChar::Mark_NonSpacing && category != QChar::Mark_SpacingCombining &&
      category != QChar::Mark_Enclosing) {
    const QString folded =
        platform::textutil::folded(QString::fromUcs4(&character, 1), platform::textutil::Folding::caseAndDiacritics);
    // Empty text is tested by itself because none_of is true for it, yet a character that folds to
    // nothing lets the ASCII on its two sides meet.
    apart = !folded.isEmpty() && std::none_of(folded.begin(), folded.end(), [](QChar c) { return c.unicode() < 0x80; });
  }
  apart_.insert(character, apart);
  return apart;
}

bool FoldedByteFilter::mayContain(QByteArrayView bytes) {
  if (containsIgnoringCase(bytes)) return true;
  const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = at + bytes.size();
  while (at < end) {
    if (*at < 0x80) {
      ++at;
      continue;
    }
    const auto [character, length] = decodeUtf8(at, end);
    // Not UTF-8: the search passes the file over anyway.
    if (length == 0) return false;
    if (!staysApart(character)) return true;
    at += length;
  }
  return false;
}

}  // namespace nv
