#include "MarkdownEngine/html/paste/Characters.h"

#include "Platform/text/CharacterSets.h"
#include "Platform/text/TextUtil.h"

namespace nv::htmlpaste {

namespace {

char32_t codePointAt(QStringView text, qsizetype i) {
  const char16_t u = text[i].unicode();
  if (QChar::isHighSurrogate(u) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
    return QChar::surrogateToUcs4(u, text[i + 1].unicode());
  }
  return u;
}

char32_t codePointBefore(QStringView text, qsizetype end) {
  const char16_t u = text[end - 1].unicode();
  if (QChar::isLowSurrogate(u) && end >= 2 && QChar::isHighSurrogate(text[end - 2].unicode())) {
    return QChar::surrogateToUcs4(text[end - 2].unicode(), u);
  }
  return u;
}

qsizetype unitsOf(char32_t c) { return c > 0xFFFF ? 2 : 1; }

}  // namespace

Characters::Characters(QStringView text) : text_(text) {
  bounds_ = platform::textutil::graphemeBoundaries(text);
}

bool isWhitespaceCharacter(QStringView character) {
  return !character.isEmpty() && platform::charset::isWhitespaceOrNewline(codePointAt(character, 0));
}

QString trimmed(QStringView text) {
  qsizetype start = 0, end = text.size();
  while (start < end) {
    const char32_t c = codePointAt(text, start);
    if (!platform::charset::isWhitespaceOrNewline(c)) break;
    start += unitsOf(c);
  }
  while (end > start) {
    const char32_t c = codePointBefore(text, end);
    if (!platform::charset::isWhitespaceOrNewline(c)) break;
    end -= unitsOf(c);
  }
  return text.mid(start, end - start).toString();
}

bool isBlank(QStringView text) {
  for (qsizetype i = 0; i < text.size();) {
    const char32_t c = codePointAt(text, i);
    if (!platform::charset::isWhitespaceOrNewline(c)) return false;
    i += unitsOf(c);
  }
  return true;
}

}  // namespace nv::htmlpaste
