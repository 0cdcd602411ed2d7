// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/syntax/scan/TextDifference.h"

#include <algorithm>

namespace nv {

// Scans forward for the shared prefix, then backward for the shared suffix, and reports what lies
// between as the change.
std::optional<TextDifference> commonPrefixAndSuffix(QStringView oldText, QStringView newText) {
  const qsizetype oldLength = oldText.size();
  const qsizetype newLength = newText.size();
  const qsizetype shorter = std::min(oldLength, newLength);
  const QChar* o = oldText.data();
  const QChar* n = newText.data();

  qsizetype start = 0;
  while (start < shorter && o[start] == n[start]) ++start;
  if (oldLength == newLength && start == oldLength) return std::nullopt;

  // For "aa" against "aaa" the prefix takes both units, so the limit is 0 and the result is old
  // span 2..2, new span 2..3, delta 1.
  const qsizetype limit = shorter - start;
  qsizetype suffix = 0;
  while (suffix < limit && o[oldLength - 1 - suffix] == n[newLength - 1 - suffix]) ++suffix;
  return TextDifference{start, oldLength - suffix, newLength - suffix, newLength - oldLength};
}

}  // namespace nv
