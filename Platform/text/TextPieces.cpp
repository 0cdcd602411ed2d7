// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/text/TextPieces.h"

#include <algorithm>

namespace nv::platform {

namespace {

// Cuts a long range greedily from the left, after a space if one is near, else at a unit where
// mayCutAt sees no character split.
bool mayCutAt(QStringView text, qsizetype at) {
  return !(text[at].isLowSurrogate() || text[at].isMark() || text[at] == QChar(0x200D) ||
           text[at - 1] == QChar(0x200D));
}

}  // namespace

void cutTextPieces(QStringView text, qsizetype from, qsizetype to, qsizetype length, std::vector<Range>& pieces) {
  qsizetype at = from;
  // With a length of 100, 150 remaining units stay whole and 151 are cut.
  while (to - at > length + length / 2) {
    const qsizetype limit = std::min(to, at + 2 * length);
    qsizetype end = at + length;
    while (end < limit && !(text[end - 1].isSpace() && !text[end].isSpace())) ++end;
    // No space in reach, so the search restarts at the nominal length.
    if (end >= limit) {
      end = at + length;
      while (end < limit && !mayCutAt(text, end)) ++end;
    }
    pieces.push_back(Range::fromBounds(at, end));
    at = end;
  }
  if (to > at || pieces.empty()) pieces.push_back(Range::fromBounds(at, to));
}

}  // namespace nv::platform
