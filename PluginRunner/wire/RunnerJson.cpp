// SPDX-License-Identifier: GPL-3.0-or-later
// The runner's JSON reader and writer. The reader keeps its open containers
// on a stack of its own, so a deep document costs heap, never native stack.
#include "PluginRunner/wire/RunnerJson.h"

#include <charconv>
#include <tuple>
#include <unordered_set>

namespace nv::runner {
namespace {

// The length of the well-formed UTF-8 sequence at `at`, or 0.
std::size_t runnerUtf8SequenceAt(std::string_view s, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  // Only the second byte's range depends on the lead; later bytes take the full 80 to BF. The
  // raised minimums for E0 and F0 rule out overlong forms such as E0 80 80.
  unsigned char low = 0x80, high = 0xBF;
  // C0 and C1 could only begin overlong forms of ASCII, so they fall through to the refusal with
  // the stray continuation bytes.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  if (s.size() - at < length) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  return length;
}

// Checks nothing itself: callers pass code points up to U+10FFFF with surrogates already excluded.
// U+20AC takes the third branch and becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Reads one document from a view, so the bytes must outlive the reader. at_ only moves forward and
// is never reset: after a failure it shows how far reading got, which read puts into the message,
// and a reader serves a single document.
class RunnerJsonReader {
 public:
  explicit RunnerJsonReader(std::string_view bytes) : s_(bytes) {}

  std::optional<JsonValue> read(std::string* error) {
    std::optional<JsonValue> value = readDocument();
    if (!value && error) *error = error_ + " at byte " + std::to_string(at_);
    return value;
  }

 private:
  // A container whose end has not been read yet. keys holds the names seen so far in an object, so
  // a repeat is found without searching the members; for an array it stays empty.
  struct Open {
    JsonValue container;
    std::string key;  // the member whose value comes next
    std::unordered_set<std::string> keys;
  };

  // Each round of the outer loop begins one value. A non-empty container is pushed and the loop
  // goes on with its first element; a scalar or an empty container is complete and goes to the
  // inner loop. For [1,[]] the outer array is pushed, 1 is stored and the comma leads back out,
  // the empty array is complete at once and stored, and the last bracket pops the outer array,
  // which is returned because the stack is empty.
  std::optional<JsonValue> readDocument() {
    std::vector<Open> stack;
    while (true) {
      skipSpace();
      if (atEnd()) return fail("a value is missing");
      JsonValue value;
      const char c = s_[at_];
      if (c == '{' || c == '[') {
        // The stack holds the containers around this one, so exactly maxJsonDepth levels are
        // accepted and one more is refused, even if it is empty.
        if (stack.size() >= maxJsonDepth) return fail("nesting is deeper than 512");
        ++at_;
        Open open;
        open.container.kind = c == '{' ? JsonValue::Kind::object : JsonValue::Kind::array;
        skipSpace();
        const char close = c == '{' ? '}' : ']';
        // A closing bracket without a value before it is accepted only here, right after the
        // opening one. After a comma a value or a name is required, so [1,] is refused.
        if (!atEnd() && s_[at_] == close) {
          ++at_;
          value = std::move(open.container);
        } else {
          if (c == '{' && !readKey(open)) return std::nullopt;
          stack.push_back(std::move(open));
          continue;
        }
      } else if (!readScalar(value)) {
        return std::nullopt;
      }
      // A complete value: hand it to its container, closing those that end.
      while (true) {
        if (stack.empty()) {
          skipSpace();
          if (!atEnd()) return fail("text follows the value");
          return value;
        }
        // The reference holds until pop_back below, since nothing is pushed inside this loop.
        Open& top = stack.back();
        const bool object = top.container.kind == JsonValue::Kind::object;
        if (object)
          top.container.members.emplace_back(std::move(top.key), std::move(value));
        else
          top.container.items.push_back(std::move(value));
        skipSpace();
        if (atEnd()) return fail("the document ends inside a container");
        const char next = s_[at_++];
        if (next == ',') {
          if (object) {
            skipSpace();
            if (!readKey(top)) return std::nullopt;
          }
          break;
        }
        if (next != (object ? '}' : ']')) return fail(object ? "expected , or }" : "expected , or ]");
        // The container has to be moved out before the pop destroys it. As value it then goes to
        // the next container outward in the following round.
        value = std::move(top.container);
        stack.pop_back();
      }
    }
  }

  bool readKey(Open& open) {
    if (atEnd() || s_[at_] != '"') return failed("expected a member name");
    ++at_;
    std::string key;
    if (!readStringBody(key)) return false;
    if (!open.keys.insert(key).second) return failed("a member name is repeated");
    skipSpace();
    if (atEnd() || s_[at_] != ':') return failed("expected :");
    ++at_;
    open.key = std::move(key);
    return true;
  }

  bool readScalar(JsonValue& value) {
    const char c = s_[at_];
    if (c == '"') {
      ++at_;
      value.kind = JsonValue::Kind::string;
      return readStringBody(value.text);
    }
    if (c == '-' || (c >= '0' && c <= '9')) {
      value.kind = JsonValue::Kind::number;
      return readNumber(value.text);
    }
    for (const auto& [word, kind, truth] : {std::tuple{std::string_view("true"), JsonValue::Kind::boolean, true},
                                            std::tuple{std::string_view("false"), JsonValue::Kind::boolean, false},
                                            std::tuple{std::string_view("null"), JsonValue::Kind::null, false}}) {
      // substr stops at the end of the input, so a cut-off "tru" simply does not match. What
      // follows the word is left to readDocument: "truex" matches here and fails there on the x.
      if (s_.substr(at_, word.size()) == word) {
        at_ += word.size();
        value.kind = kind;
        value.boolean = truth;
        return true;
      }
    }
    return failed("expected a value");
  }

  bool readDigits() {
    const std::size_t start = at_;
    while (!atEnd() && s_[at_] >= '0' && s_[at_] <= '9') ++at_;
    return at_ > start;
  }

  // Checks the grammar but keeps the number as its text, so no digits are lost to a conversion;
  // integer() converts on request.
  bool readNumber(std::string& text) {
    const std::size_t start = at_;
    if (s_[at_] == '-') ++at_;
    if (atEnd()) return failed("a number has no digits");
    // A leading zero ends the whole part. In 012 the number stops after the 0, and readDocument
    // then refuses the 1.
    if (s_[at_] == '0') {
      ++at_;
    } else if (!readDigits()) {
      return failed("a number has no digits");
    }
    if (!atEnd() && s_[at_] == '.') {
      ++at_;
      if (!readDigits()) return failed("a fraction has no digits");
    }
    if (!atEnd() && (s_[at_] == 'e' || s_[at_] == 'E')) {
      ++at_;
      if (!atEnd() && (s_[at_] == '+' || s_[at_] == '-')) ++at_;
      if (!readDigits()) return failed("an exponent has no digits");
    }
    text.assign(s_.substr(start, at_ - start));
    return true;
  }

  // Moves at_ only when all four digits are good. Since at_ never passes the end, the subtraction
  // cannot wrap.
  std::optional<char32_t> readHex4() {
    if (s_.size() - at_ < 4) return std::nullopt;
    char32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = s_[at_ + i];
      value <<= 4;
      if (c >= '0' && c <= '9') {
        value |= c - '0';
      } else if (c >= 'a' && c <= 'f') {
        value |= c - 'a' + 10;
      } else if (c >= 'A' && c <= 'F') {
        value |= c - 'A' + 10;
      } else {
        return std::nullopt;
      }
    }
    at_ += 4;
    return value;
  }

  bool readEscape(std::string& out) {
    if (atEnd()) return failed("the document ends inside a string");
    const char c = s_[at_++];
    switch (c) {
      case '"':
        out += '"';
        return true;
      case '\\':
        out += '\\';
        return true;
      case '/':
        out += '/';
        return true;
      case 'b':
        out += '\b';
        return true;
      case 'f':
        out += '\f';
        return true;
      case 'n':
        out += '\n';
        return true;
      case 'r':
        out += '\r';
        return true;
      case 't':
        out += '\t';
        return true;
      case 'u':
        break;
      default:
        return failed("an unknown escape");
    }
    const std::optional<char32_t> unit = readHex4();
    if (!unit) return failed("a \\u escape needs four hexadecimal digits");
    if (*unit >= 0xDC00 && *unit <= 0xDFFF) return failed("a lone low surrogate");
    // Everything outside the surrogate range is a code point by itself. An escaped U+0000 comes
    // this way too and puts a zero byte into the string.
    if (*unit < 0xD800 || *unit > 0xDBFF) {
      appendUtf8(out, *unit);
      return true;
    }
    // A high surrogate is only half a character, so a second escape with the low half must follow
    // at once.
    if (s_.substr(at_, 2) != "\\u") return failed("a lone high surrogate");
    at_ += 2;
    const std::optional<char32_t> low = readHex4();
    if (!low || *low < 0xDC00 || *low > 0xDFFF) return failed("a lone high surrogate");
    // Each half carries ten bits. D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    appendUtf8(out, 0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00));
    return true;
  }

  // Starts after the opening quote, consumes the closing one and appends to out, which the callers
  // pass in empty.
  bool readStringBody(std::string& out) {
    while (true) {
      if (atEnd()) return failed("the document ends inside a string");
      const auto c = static_cast<unsigned char>(s_[at_]);
      if (c == '"') {
        ++at_;
        return true;
      }
      if (c == '\\') {
        ++at_;
        if (!readEscape(out)) return false;
        continue;
      }
      // Tested apart from the UTF-8 check, which would let control characters through as one-byte
      // sequences.
      if (c < 0x20) return failed("a control character inside a string");
      const std::size_t length = runnerUtf8SequenceAt(s_, at_);
      if (length == 0) return failed("invalid UTF-8");
      out.append(s_.substr(at_, length));
      at_ += length;
    }
  }

  void skipSpace() {
    while (!atEnd() && (s_[at_] == ' ' || s_[at_] == '\t' || s_[at_] == '\n' || s_[at_] == '\r')) ++at_;
  }
  bool atEnd() const { return at_ >= s_.size(); }
  bool failed(const char* why) {
    error_ = why;
    return false;
  }
  std::nullopt_t fail(const char* why) {
    error_ = why;
    return std::nullopt;
  }

  std::string_view s_;
  std::size_t at_ = 0;
  std::string error_;
};

// Recurses once per nesting level, so native stack use follows the value's depth. For a value that
// came from the reader, maxJsonDepth bounds it.
void writeRunnerJsonValue(std::string& out, const JsonValue& value) {
  switch (value.kind) {
    case JsonValue::Kind::null:
      out += "null";
      return;
    case JsonValue::Kind::boolean:
      out += value.boolean ? "true" : "false";
      return;
    case JsonValue::Kind::number:
      // Written as it stands, so 1.0 read from a document comes out as 1.0 again. The text must
      // therefore already be a valid JSON number.
      out += value.text;
      return;
    case JsonValue::Kind::string:
      appendJsonString(out, value.text);
      return;
    case JsonValue::Kind::array:
      out += '[';
      for (std::size_t i = 0; i < value.items.size(); ++i) {
        if (i) out += ',';
        writeRunnerJsonValue(out, value.items[i]);
      }
      out += ']';
      return;
    case JsonValue::Kind::object:
      out += '{';
      for (std::size_t i = 0; i < value.members.size(); ++i) {
        if (i) out += ',';
        appendJsonString(out, value.members[i].first);
        out += ':';
        writeRunnerJsonValue(out, value.members[i].second);
      }
      out += '}';
      return;
  }
}

}  // namespace

JsonValue JsonValue::makeString(std::string utf8) {
  JsonValue value;
  value.kind = Kind::string;
  value.text = std::move(utf8);
  return value;
}

JsonValue JsonValue::makeInteger(std::int64_t number) {
  JsonValue value;
  value.kind = Kind::number;
  value.text = std::to_string(number);
  return value;
}

// Searches in order and returns the first match, or null if there is none. The pointer leads into
// members, so adding a member can invalidate it.
const JsonValue* JsonValue::member(std::string_view key) const {
  for (const auto& [name, value] : members)
    if (name == key) return &value;
  return nullptr;
}

std::optional<std::int64_t> JsonValue::integer() const {
  // Goes by the spelling, not the value: 1.0 and 1e3 are refused although both are whole numbers.
  if (kind != Kind::number || text.find_first_of(".eE") != std::string::npos) return std::nullopt;
  std::int64_t result = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result);
  // 9223372036854775808 is one past the 64-bit range and fails with an error code; the end test
  // refuses text with anything left after the digits.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return result;
}

// Returns the object itself so that calls can be chained. It does not set kind or look for a
// repeated name, which the reader would refuse.
JsonValue& JsonValue::add(std::string key, JsonValue value) {
  members.emplace_back(std::move(key), std::move(value));
  return *this;
}

std::optional<JsonValue> readRunnerJson(std::string_view bytes, std::string* error) {
  return RunnerJsonReader(bytes).read(error);
}

void appendJsonString(std::string& out, std::string_view utf8) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  // Runs of characters that need no escape are appended whole.
  std::size_t plain = 0;
  // plain is the first byte not yet written. For a"b the run "a" is flushed at i = 1, the escape
  // follows and plain becomes 2, leaving "b" to the append after the loop.
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const char c = utf8[i];
    // Without the cast, bytes from 0x80 up would be negative where char is signed and would leave
    // the fast path. They pass unchecked, so the caller must supply valid UTF-8.
    if (static_cast<unsigned char>(c) >= 0x20 && c != '"' && c != '\\' && c != '/') continue;
    out.append(utf8.data() + plain, i - plain);
    plain = i + 1;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '/':
        out += "\\/";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          out += "\\u00";
          out += hex[(c >> 4) & 0xF];
          out += hex[c & 0xF];
        } else {
          out += c;
        }
    }
  }
  out.append(utf8.data() + plain, utf8.size() - plain);
  out += '"';
}

std::string writeRunnerJson(const JsonValue& value) {
  std::string out;
  writeRunnerJsonValue(out, value);
  return out;
}

// Steps over whole sequences, so a continuation byte is only met at the start of a step when it is
// stray, and then it is refused. Empty input is valid.
bool isRunnerUtf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = runnerUtf8SequenceAt(bytes, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

}  // namespace nv::runner
