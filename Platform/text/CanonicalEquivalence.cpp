// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/text/CanonicalEquivalence.h"

#include <algorithm>

namespace nv::platform {

namespace {

// Below U+0300 every character is a starter whose decomposition begins with
// a starter, so decomposition and canonical reordering never reach across
// the point just before it: the decomposed text splits there.
bool splitsBefore(const QString& text, qsizetype at) { return at >= text.size() || text[at].unicode() < 0x0300; }

}  // namespace

bool canonicallyEquivalent(const QString& a, const QString& b) {
  if (a == b) return true;
  const qsizetype shorter = std::min(a.size(), b.size());
  qsizetype prefix = std::mismatch(a.cbegin(), a.cbegin() + shorter, b.cbegin()).first - a.cbegin();
  while (prefix > 0 && !(splitsBefore(a, prefix) && splitsBefore(b, prefix))) --prefix;
  const qsizetype room = shorter - prefix;
  qsizetype suffix = std::mismatch(a.crbegin(), a.crbegin() + room, b.crbegin()).first - a.crbegin();
  // The common suffix starts with the same character in both texts.
  while (suffix > 0 && !splitsBefore(a, a.size() - suffix)) --suffix;
  const QString middleA = a.mid(prefix, a.size() - suffix - prefix);
  const QString middleB = b.mid(prefix, b.size() - suffix - prefix);
  return middleA.normalized(QString::NormalizationForm_D) == middleB.normalized(QString::NormalizationForm_D);
}

}  // namespace nv::platform
