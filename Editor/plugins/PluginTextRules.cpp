// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/plugins/PluginTextRules.h"

#include "Platform/text/CharacterSets.h"
#include "Platform/text/TextUtil.h"
#include "Platform/text/UnicodeScalars.h"

namespace nv {

namespace {

// Tests names, labels and longer texts against fixed rules, and rewrites a text so that its
// invisible characters can be seen. The tests only answer yes or no; the form-id and
// contribution-name checks both rest on isAsciiName. Lengths are counted in different units:
// UTF-16 units for names, scalars for labels, UTF-8 bytes for shown texts.
constexpr bool isAsciiLower(char16_t c) { return c >= u'a' && c <= u'z'; }

bool isRefusedControl(char16_t c, bool lineBreaks) {
  // These three lie below 0x20, so they must be settled before the range test, which would refuse
  // them whatever `lineBreaks` says.
  if (c == u'\t' || c == u'\n' || c == u'\r') return !lineBreaks;
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

bool isAsciiName(QStringView text, qsizetype maxLength, QLatin1StringView extra) {
  if (text.isEmpty() || text.size() > maxLength || !isAsciiLower(text[0].unicode())) return false;
  for (const QChar c : text.sliced(1)) {
    const char16_t unit = c.unicode();
    if (!isAsciiLower(unit) && !platform::charset::isAsciiDigit(unit) && !(unit < 0x80 && extra.contains(c)))
      return false;
  }
  return true;
}

bool isFormId(QStringView text) { return isAsciiName(text, 32, QLatin1StringView("_")); }

bool isContributionName(QStringView text) { return isAsciiName(text, 32, QLatin1StringView("-")); }

bool isBoundedLabel(QStringView text) {
  // An emoji stored as a surrogate pair counts once, so 80 of them pass although they fill 160
  // UTF-16 units.
  const qsizetype scalars = platform::textutil::scalarCount(text);
  return scalars >= 1 && scalars <= 80;
}

bool isAcceptableText(QStringView text, qsizetype byteLimit, bool lineBreaks, bool blank) {
  if (platform::textutil::utf8Length(text) > byteLimit) return false;
  if (!blank && platform::textutil::consistsOfWhitespaceAndNewlines(text)) return false;
  for (const QChar c : text) {
    if (isRefusedControl(c.unicode(), lineBreaks)) return false;
  }
  return true;
}

bool isShownAsEscape(char32_t scalar) {
  if (scalar == U'\t') return false;
  switch (QChar::category(scalar)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
      return true;
    default:
      return false;
  }
}

QString shownWithEscapes(QStringView text, bool keepLineFeeds) {
  QString shown;
  shown.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    char32_t scalar = text.at(i).unicode();
    qsizetype length = 1;
    // Joins a surrogate pair so that its category is looked up as one scalar; a lone half stays as
    // it is and is escaped as a surrogate.
    if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
      scalar = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
      length = 2;
    }
    if ((scalar != U'\n' || !keepLineFeeds) && isShownAsEscape(scalar)) {
      shown += QStringLiteral("\\u{") + QString::number(uint(scalar), 16).toUpper().rightJustified(4, u'0') + u'}';
    } else {
      shown += text.sliced(i, length);
    }
    i += length - 1;
  }
  return shown;
}

}  // namespace nv
