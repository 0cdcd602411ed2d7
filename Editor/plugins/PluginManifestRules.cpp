// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/plugins/PluginManifestRules.h"

#include <QStringTokenizer>

#include "Platform/text/CharacterSets.h"

namespace nv {

namespace {

using platform::charset::isAsciiDigit;
using platform::charset::isAsciiLetterOrDigit;

constexpr bool isLowerLetter(char16_t c) { return c >= u'a' && c <= u'z'; }

// [a-z][a-z0-9]*(?:-[a-z0-9]+)*, at most 63 characters.
bool isIdLabel(QStringView label) {
  // The empty test comes first because label[0] is read in the same condition. A closing hyphen is
  // refused here since the loop only compares a hyphen with the character before it.
  if (label.isEmpty() || label.size() > 63 || !isLowerLetter(label[0].unicode()) || label.endsWith(u'-')) return false;
  char16_t previous = 0;
  for (const QChar c : label) {
    const char16_t unit = c.unicode();
    const bool alphanumeric = isLowerLetter(unit) || isAsciiDigit(unit);
    // A hyphen passes only after a non-hyphen, so "a-b" is accepted and "a--b" fails at its second
    // hyphen.
    if (!alphanumeric && !(unit == u'-' && previous != u'-')) return false;
    previous = unit;
  }
  return true;
}

// 0|[1-9][0-9]*
bool isDecimal(QStringView part) {
  // "0" passes but "01" does not. The digits are never converted to a number, so a long part
  // cannot overflow.
  if (part.isEmpty() || (part.size() > 1 && part[0] == u'0')) return false;
  for (const QChar c : part) {
    if (!isAsciiDigit(c.unicode())) return false;
  }
  return true;
}

bool isHostLabel(QStringView label) {
  if (label.isEmpty() || label.size() > 63 || label.startsWith(u'-') || label.endsWith(u'-')) return false;
  for (const QChar c : label) {
    if (!isAsciiLetterOrDigit(c.unicode()) && c != u'-') return false;
  }
  return true;
}

// Every label is ASCII, so a character is a byte.
template <typename Label>
bool allLabels(QStringView text, qsizetype maxBytes, Label isLabel, qsizetype& count) {
  if (text.size() > maxBytes) return false;
  count = 0;
  // Empty pieces are kept by the tokenizer, so "a..b" or a trailing dot yields an empty label,
  // which each of the label rules refuses.
  for (const QStringView label : text.tokenize(u'.')) {
    if (!isLabel(label)) return false;
    ++count;
  }
  return true;
}

}  // namespace

bool isPluginId(QStringView text) {
  qsizetype labels = 0;
  return allLabels(text, 253, isIdLabel, labels) && labels >= 2;
}

bool isPluginVersion(QStringView text) {
  qsizetype parts = 0;
  return allLabels(text, 80, isDecimal, parts) && parts == 3;
}

bool isNetworkHost(QStringView text) {
  qsizetype labels = 0;
  if (!allLabels(text, 253, isHostLabel, labels) || labels < 2) return false;
  const qsizetype lastDot = text.lastIndexOf(u'.');
  return platform::charset::isAsciiLetter(text[lastDot + 1].unicode());
}

}  // namespace nv
