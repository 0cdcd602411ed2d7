// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/html/paste/HTMLReader.h"

#include <QSet>
#include <optional>

#include "Platform/text/CharacterSets.h"
#include "Platform/text/Characters.h"

namespace nv::htmlpaste {

using platform::textutil::beginsWithWhitespaceOrNewline;
using platform::textutil::Characters;

namespace {

namespace charset = platform::charset;

const QSet<QString>& voidElements() {
  static const QSet<QString> names = {QStringLiteral("br"),     QStringLiteral("hr"),   QStringLiteral("img"),
                                      QStringLiteral("input"),  QStringLiteral("meta"), QStringLiteral("link"),
                                      QStringLiteral("source"), QStringLiteral("col"),  QStringLiteral("area"),
                                      QStringLiteral("base"),   QStringLiteral("wbr"),  QStringLiteral("embed"),
                                      QStringLiteral("param"),  QStringLiteral("track")};
  return names;
}

const QHash<QString, QString>& namedReferences() {
  static const QHash<QString, QString> table = {
      {QStringLiteral("nbsp"), QStringLiteral(" ")}, {QStringLiteral("lt"), QStringLiteral("<")},
      {QStringLiteral("gt"), QStringLiteral(">")},   {QStringLiteral("quot"), QStringLiteral("\"")},
      {QStringLiteral("apos"), QStringLiteral("'")}, {QStringLiteral("amp"), QStringLiteral("&")}};
  return table;
}

bool isNameStart(char16_t c) { return charset::isAsciiLetter(c) || c == u'_' || c == u':'; }

bool isNamePart(char16_t c) { return isNameStart(c) || charset::isAsciiDigit(c) || c == u'-' || c == u'.'; }

struct AttributeMatch {
  QStringView name;
  QStringView value;  // "" when the attribute has none
  qsizetype end = 0;  // where the next search starts
};

// The next attribute at or after `from`: a name ([a-zA-Z_:][-a-zA-Z0-9_:.]*),
// optional white space, then optionally "=", white space and a value in
// double quotes, in single quotes or unquoted up to white space or ">". Works
// on UTF-16 units, so text that is not valid UTF-16 is read all the same.
std::optional<AttributeMatch> nextAttribute(QStringView text, qsizetype from) {
  const qsizetype n = text.size();
  qsizetype i = from;
  while (i < n && !isNameStart(text[i].unicode())) ++i;
  if (i == n) return std::nullopt;
  const qsizetype nameStart = i++;
  while (i < n && isNamePart(text[i].unicode())) ++i;
  AttributeMatch match{text.mid(nameStart, i - nameStart), {}, i};
  while (i < n && charset::isHTMLSpaceOrSeparator(text[i].unicode())) ++i;
  match.end = i;
  if (i == n || text[i] != u'=') return match;
  ++i;
  while (i < n && charset::isHTMLSpaceOrSeparator(text[i].unicode())) ++i;
  if (i == n) return match;
  const char16_t first = text[i].unicode();
  if (first == u'"' || first == u'\'') {
    const qsizetype close = text.indexOf(QChar(first), i + 1);
    if (close >= 0) {
      match.value = text.mid(i + 1, close - i - 1);
      match.end = close + 1;
      return match;
    }
  }
  qsizetype valueEnd = i;
  while (valueEnd < n && text[valueEnd] != u'>' && !charset::isHTMLSpaceOrSeparator(text[valueEnd].unicode())) {
    ++valueEnd;
  }
  if (valueEnd > i) {
    match.value = text.mid(i, valueEnd - i);
    match.end = valueEnd;
  }
  return match;
}

// An unsigned 32-bit number: an optional "+" or "-", then at least one ASCII
// digit of the radix. Fails on overflow and on any negative value but zero.
std::optional<quint32> parseUInt32(QStringView text, int radix) {
  qsizetype i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }
  if (i == text.size()) return std::nullopt;
  quint64 value = 0;
  for (; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    int digit;
    if (c >= u'0' && c <= u'9')
      digit = c - u'0';
    else if (c >= u'a' && c <= u'z')
      digit = c - u'a' + 10;
    else if (c >= u'A' && c <= u'Z')
      digit = c - u'A' + 10;
    else
      return std::nullopt;
    if (digit >= radix) return std::nullopt;
    value = value * quint64(radix) + quint64(digit);
    if (value > 0xFFFFFFFFull) return std::nullopt;
  }
  if (negative && value != 0) return std::nullopt;
  return quint32(value);
}

// The replacement of the reference name between "&" and ";", if it is one.
std::optional<QString> decodeReference(const Characters& name) {
  if (name.size() > 0 && name.is(0, u'#')) {
    if (name.size() < 2) return std::nullopt;
    std::optional<quint32> value;
    if (name.is(1, u'x') || name.is(1, u'X')) {
      if (name.size() < 3) return std::nullopt;
      value = parseUInt32(name.from(2), 16);
    } else {
      value = parseUInt32(name.from(1), 10);
    }
    if (!value || *value >= 0x110000 || (*value >= 0xD800 && *value <= 0xDFFF)) return std::nullopt;
    const char32_t scalar = char32_t(*value);
    return QString::fromUcs4(&scalar, 1);
  }
  const QString text = name.from(0).toString();
  const auto& table = namedReferences();
  auto found = table.constFind(text);
  if (found == table.constEnd()) found = table.constFind(text.toLower());
  if (found == table.constEnd()) return std::nullopt;
  return *found;
}

// Appends the decoded run as a text node unless it decodes to nothing.
void appendText(Node& parent, QStringView run) {
  QString text = decodeEntities(run);
  if (text.isEmpty()) return;
  parent.children.push_back(
      std::make_unique<Node>(QString(), QHash<QString, QString>(), Node::List(), std::move(text)));
}

// The first index >= from at which `needle` (single-unit characters) starts.
qsizetype findSequence(const Characters& chars, qsizetype from, std::u16string_view needle) {
  const qsizetype n = chars.size(), m = qsizetype(needle.size());
  for (qsizetype i = from; i + m <= n; ++i) {
    qsizetype k = 0;
    while (k < m && chars.is(i + k, needle[size_t(k)])) ++k;
    if (k == m) return i;
  }
  return -1;
}

qsizetype findCharacter(const Characters& chars, qsizetype from, char16_t c) {
  for (qsizetype i = from; i < chars.size(); ++i) {
    if (chars.is(i, c)) return i;
  }
  return -1;
}

// The stack of open elements, with a count per name so that an end tag that
// matches nothing is dismissed without walking the whole stack.
class OpenElements {
 public:
  explicit OpenElements(Node& root) { elements_.push_back(&root); }

  Node& current() const { return *elements_.back(); }

  void open(const QString& name, QHash<QString, QString> attrs, bool staysOpen) {
    auto node = std::make_unique<Node>(name, std::move(attrs), Node::List(), QString());
    Node* raw = node.get();
    current().children.push_back(std::move(node));
    if (!staysOpen) return;
    elements_.push_back(raw);
    ++openCount_[name];
  }

  // Closes the topmost open element named `name` and everything above it;
  // does nothing when only the root (or nothing) has that name.
  void close(const QString& name) {
    if (openCount_.value(name) == 0) return;
    while (elements_.size() > 1) {
      const QString top = elements_.back()->name;
      elements_.pop_back();
      --openCount_[top];
      if (top == name) return;
    }
  }

 private:
  std::vector<Node*> elements_;          // the root first
  QHash<QString, qsizetype> openCount_;  // open elements per name, root excluded
};

}  // namespace

Node parse(QStringView html, bool& foundTag) {
  Node root(QStringLiteral("#root"), {}, {}, {});
  OpenElements open(root);
  const Characters chars(html);
  const qsizetype n = chars.size();
  qsizetype i = 0;
  while (i < n) {
    if (!chars.is(i, u'<')) {
      const qsizetype next = findCharacter(chars, i, u'<');
      const qsizetype end = next < 0 ? n : next;
      appendText(open.current(), chars.slice(i, end));
      i = end;
      continue;
    }
    if (i + 3 < n && chars.is(i + 1, u'!') && chars.is(i + 2, u'-') && chars.is(i + 3, u'-')) {
      const qsizetype close = findSequence(chars, i + 4, u"-->");
      if (close < 0) break;
      i = close + 3;
      continue;
    }
    if (i + 1 == n) {
      appendText(open.current(), chars.slice(i, n));
      break;
    }
    if (chars.is(i + 1, u'!') || chars.is(i + 1, u'?')) {
      const qsizetype close = findCharacter(chars, i + 2, u'>');
      if (close < 0) break;
      i = close + 1;
      continue;
    }
    const qsizetype close = findCharacter(chars, i + 1, u'>');
    if (close < 0) {
      appendText(open.current(), chars.slice(i, n));
      break;
    }
    foundTag = true;
    if (close > i + 1 && chars.is(i + 1, u'/')) {
      open.close(tagName(chars.slice(i + 2, close)));
    } else {
      qsizetype end = close;
      const bool selfClosing = end > i + 1 && chars.is(end - 1, u'/');
      if (selfClosing) --end;
      const QStringView tagText = chars.slice(i + 1, end);
      const QString name = tagName(tagText);
      open.open(name, parseAttributes(tagText, name), !selfClosing && !voidElements().contains(name));
    }
    i = close + 1;
  }
  return root;
}

QString decodeEntities(QStringView text) {
  // References are ASCII and the escape that writes them works on UTF-16
  // units, so they are read on units too: a "&lt;" followed by a combining
  // mark still decodes, though its ";" and the mark form one character.
  if (!text.contains(u'&')) return text.toString();
  const qsizetype n = text.size();
  QString result;
  result.reserve(n);
  for (qsizetype i = 0; i < n;) {
    if (text[i] != u'&') {
      result += text[i];
      ++i;
      continue;
    }
    qsizetype semicolon = -1;
    for (qsizetype j = i + 1; j <= i + 32 && j < n; ++j) {
      if (text[j] == u';') {
        semicolon = j;
        break;
      }
      if (text[j] == u'&' || text[j] == u'<') break;
    }
    if (semicolon >= 0) {
      if (const auto replacement = decodeReference(Characters(text.sliced(i + 1, semicolon - i - 1)))) {
        result += *replacement;
        i = semicolon + 1;
        continue;
      }
    }
    result += u'&';
    ++i;
  }
  return result;
}

bool isVoidElement(const QString& name) { return voidElements().contains(name); }

QString tagName(QStringView tagText) {
  const Characters chars(tagText);
  qsizetype end = 0;
  while (end < chars.size() && !chars.is(end, u'/') && !beginsWithWhitespaceOrNewline(chars.at(end))) ++end;
  return chars.slice(0, end).toString().toLower();
}

QHash<QString, QString> parseAttributes(QStringView tagText, QStringView tagName) {
  QHash<QString, QString> attrs;
  const Characters chars(tagText);
  const qsizetype skip = Characters(tagName).size();
  if (skip >= chars.size()) return attrs;
  const QStringView rest = chars.from(skip);
  qsizetype from = 0;
  while (const auto match = nextAttribute(rest, from)) {
    attrs.insert(match->name.toString().toLower(), decodeEntities(match->value));
    from = match->end;
  }
  return attrs;
}

}  // namespace nv::htmlpaste
