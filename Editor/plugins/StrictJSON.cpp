// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/plugins/StrictJSON.h"

#include <QSet>
#include <QStringDecoder>
#include <utility>

#include "Editor/plugins/PluginErrorCodes.h"
#include "Editor/plugins/PluginKitError.h"
#include "Platform/text/Utf8.h"

namespace nv {

namespace {

// Strict UTF-8: overlong forms, encoded surrogates and values above U+10FFFF
// are refused along with every malformed sequence.
struct Malformed {};

bool isWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)? matched in full.
bool isNumberToken(QByteArrayView token) {
  qsizetype i = 0;
  const qsizetype n = token.size();
  auto digits = [&] {
    const qsizetype start = i;
    while (i < n && isDigit(token[i])) ++i;
    return i > start;
  };
  if (i < n && token[i] == '-') ++i;
  // A leading zero must stand alone: in "01" the zero is taken, no later part matches the "1", and
  // the final length test refuses the token.
  if (i < n && token[i] == '0') {
    ++i;
  } else if (!digits()) {
    return false;
  }
  if (i < n && token[i] == '.') {
    ++i;
    if (!digits()) return false;
  }
  if (i < n && (token[i] == 'e' || token[i] == 'E')) {
    ++i;
    if (i < n && (token[i] == '+' || token[i] == '-')) ++i;
    if (!digits()) return false;
  }
  return i == n;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One forward pass over validated UTF-8 that builds the document; any fault
// throws Malformed. Recursion is at most strictJSONMaxDepth + 1 levels.
class Scanner {
 public:
  // Keeps a view, not a copy, so the bytes must outlive the scanner. They must already be valid
  // UTF-8, because decodeString converts runs without checking for errors.
  explicit Scanner(QByteArrayView bytes) : bytes_(bytes) {}

  JSONValue document() {
    JSONValue value = scanValue(0);
    skipWhiteSpace();
    // Only white space may follow the top-level value, so "1 2" is refused.
    if (cursor_ != bytes_.size()) throw Malformed{};
    return value;
  }

 private:
  JSONValue scanValue(int depth) {
    skipWhiteSpace();
    // Tested before descending, which bounds the recursion. With 65 nested arrays the innermost is
    // at depth 64 and passes if empty; any element in it would be at depth 65 and is refused.
    if (depth > strictJSONMaxDepth || atEnd()) throw Malformed{};
    switch (peek()) {
      case '"':
        return JSONValue::string(scanString());
      case '[':
        return scanArray(depth);
      case '{':
        return scanObject(depth);
      default:
        return scanScalar();
    }
  }

  JSONValue scanArray(int depth) {
    ++cursor_;
    std::vector<JSONValue> elements;
    skipWhiteSpace();
    if (consume(']')) return JSONValue::array(std::move(elements));
    while (true) {
      // A trailing comma fails here: for "[1,]" scanScalar stops at once on the bracket, and its
      // empty token is no number.
      elements.push_back(scanValue(depth + 1));
      skipWhiteSpace();
      if (consume(']')) return JSONValue::array(std::move(elements));
      if (!consume(',')) throw Malformed{};
      skipWhiteSpace();
    }
  }

  JSONValue scanObject(int depth) {
    ++cursor_;
    std::vector<JSONMember> members;
    QSet<QString> seen;
    skipWhiteSpace();
    if (consume('}')) return JSONValue::object(std::move(members));
    while (true) {
      QString key = scanString();
      // Compared after escapes are decoded and in NFC, so a key spelled with U+00E9 repeats one
      // spelled "e" plus U+0301. The member keeps the key as written, not the normalized form.
      const QString canonical = key.normalized(QString::NormalizationForm_C);
      if (seen.contains(canonical)) throw Malformed{};
      seen.insert(canonical);
      skipWhiteSpace();
      if (!consume(':')) throw Malformed{};
      JSONValue value = scanValue(depth + 1);
      members.push_back({std::move(key), std::move(value)});
      skipWhiteSpace();
      if (consume('}')) return JSONValue::object(std::move(members));
      if (!consume(',')) throw Malformed{};
      skipWhiteSpace();
    }
  }

  JSONValue scanScalar() {
    const qsizetype start = cursor_;
    while (!atEnd() && !isWhiteSpace(peek()) && peek() != ',' && peek() != ']' && peek() != '}') ++cursor_;
    // The token is compared whole, so "truex" is neither true nor a number. An empty token, as
    // when a value is missing before a comma, fails the number test.
    const QByteArrayView token = bytes_.sliced(start, cursor_ - start);
    if (token == "true") return JSONValue::boolean(true);
    if (token == "false") return JSONValue::boolean(false);
    if (token == "null") return JSONValue();
    if (!isNumberToken(token)) throw Malformed{};
    // The number stays as its source text, so no precision is lost here. Latin-1 is enough because
    // an accepted token is pure ASCII.
    return JSONValue::numberToken(QString::fromLatin1(token));
  }

  // Finds the closing quote (a backslash skips the byte after it), then
  // decodes the token between the quotes on its own.
  QString scanString() {
    skipWhiteSpace();
    if (!consume('"')) throw Malformed{};
    const qsizetype start = cursor_;
    while (!atEnd() && peek() != '"') cursor_ += peek() == '\\' ? 2 : 1;
    // A backslash as the last byte moves the cursor one past the end. This test must come before
    // the slice, and atEnd compares with >= to catch that case.
    if (atEnd()) throw Malformed{};
    const QByteArrayView body = bytes_.sliced(start, cursor_ - start);
    ++cursor_;
    return decodeString(body);
  }

  // Copies plain stretches in bulk and decodes only the escapes one by one. A run ends only at a
  // backslash or the end of the body, and a backslash byte never occurs inside a multi-byte UTF-8
  // sequence, so no character is split.
  static QString decodeString(QByteArrayView body) {
    QString text;
    text.reserve(body.size());
    qsizetype run = 0;  // start of the pending run of plain bytes
    auto flush = [&](qsizetype end) { text.append(QString::fromUtf8(body.sliced(run, end - run))); };
    for (qsizetype i = 0; i < body.size();) {
      // Unsigned, because where char is signed the bytes from 0x80 up would be negative and be
      // taken for control characters.
      const auto byte = static_cast<unsigned char>(body[i]);
      if (byte < 0x20) throw Malformed{};
      if (byte != '\\') {
        ++i;
        continue;
      }
      flush(i);
      i = decodeEscape(body, i + 1, text);
      // The next run starts after the escape, so its raw characters are not copied as text too.
      run = i;
    }
    flush(body.size());
    return text;
  }

  // Appends the escape that starts after the backslash at `i`; returns the
  // index after it.
  static qsizetype decodeEscape(QByteArrayView body, qsizetype i, QString& text) {
    if (i >= body.size()) throw Malformed{};
    // The single-character escapes and what they stand for.
    constexpr std::pair<char, char16_t> simple[] = {{'"', u'"'},  {'\\', u'\\'}, {'/', u'/'},  {'b', u'\b'},
                                                    {'f', u'\f'}, {'n', u'\n'},  {'r', u'\r'}, {'t', u'\t'}};
    for (const auto& [escape, unit] : simple) {
      if (body[i] == escape) {
        text.append(unit);
        return i + 1;
      }
    }
    if (body[i] != 'u') throw Malformed{};
    const char16_t unit = unicodeEscape(body, i + 1);
    i += 5;
    // A low surrogate is valid only right after a high one, where the code below consumes it, so
    // one met here stands alone.
    if (QChar::isLowSurrogate(unit)) throw Malformed{};
    text.append(QChar(unit));
    if (!QChar::isHighSurrogate(unit)) return i;
    if (i + 1 >= body.size() || body[i] != '\\' || body[i + 1] != 'u') throw Malformed{};
    const char16_t low = unicodeEscape(body, i + 2);
    if (!QChar::isLowSurrogate(low)) throw Malformed{};
    text.append(QChar(low));
    return i + 6;
  }

  // The four hexadecimal digits at `i`.
  static char16_t unicodeEscape(QByteArrayView body, qsizetype i) {
    if (i + 4 > body.size()) throw Malformed{};
    int value = 0;
    for (qsizetype k = i; k < i + 4; ++k) {
      const int digit = hexValue(body[k]);
      if (digit < 0) throw Malformed{};
      value = value * 16 + digit;
    }
    return char16_t(value);
  }

  bool atEnd() const { return cursor_ >= bytes_.size(); }
  // Callers must rule out atEnd first; there is no bounds check here.
  char peek() const { return bytes_[cursor_]; }
  bool consume(char c) {
    if (atEnd() || peek() != c) return false;
    ++cursor_;
    return true;
  }
  void skipWhiteSpace() {
    while (!atEnd() && isWhiteSpace(peek())) ++cursor_;
  }

  QByteArrayView bytes_;
  qsizetype cursor_ = 0;
};

}  // namespace

JSONValue readStrictJSON(QByteArrayView bytes, qsizetype limit) {
  // The size is tested first, so oversized input is neither validated nor scanned.
  if (bytes.size() > limit) throw PluginKitError(plugincode::byteLimit, "JSON exceeds its byte limit.");
  if (!platform::utf8::isValid(bytes)) throw PluginKitError(plugincode::invalidUtf8, "JSON must be valid UTF-8.");
  try {
    return Scanner(bytes).document();
  } catch (const Malformed&) {
    // Malformed carries no position or cause, so every scan fault gives this one error. Other
    // exceptions pass through unchanged.
    throw PluginKitError(plugincode::invalidJson, "Malformed JSON, duplicate key, or excessive nesting.");
  }
}

// Runs the full read and drops the document, so both functions accept exactly the same input;
// calling this before readStrictJSON only doubles the work.
void validateStrictJSON(QByteArrayView bytes, qsizetype limit) { readStrictJSON(bytes, limit); }

}  // namespace nv
