// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include "Editor/plugins/PluginErrorCodes.h"
#include "Editor/plugins/PluginKitError.h"
#include "Editor/plugins/StrictJSON.h"

namespace nv {

namespace {

// Checks the strict JSON reader from two sides: which byte strings it accepts or rejects, and what
// an accepted document holds once read. The table tests run each row through outcome, which turns
// a thrown error into its code and a normal return into an empty string, so one comparison covers
// both results. The limits on size and nesting are probed at the last accepted and the first
// rejected value.
constexpr qsizetype defaultByteLimit = 1 << 20;

// The code the reader throws for `bytes`, or "" when it accepts them.
QString outcome(const QByteArray& bytes, qsizetype byteLimit = defaultByteLimit) {
  try {
    validateStrictJSON(bytes, byteLimit);
    return {};
  } catch (const PluginKitError& error) {
    // Each rejection seen here must carry an empty path. The failure text shows at most 40 bytes,
    // which keeps it readable for inputs as long as 100000 brackets.
    EXPECT_EQ(error.path(), QString()) << bytes.left(40).toStdString();
    return error.code();
  }
}

// nested(2, "1") gives [[1]]; with an empty inner part the innermost pair is itself an empty
// array.
QByteArray nested(int arrays, const QByteArray& inner) {
  return QByteArray(arrays, '[') + inner + QByteArray(arrays, ']');
}

// Takes the length explicitly because the UTF-16 rows contain zero bytes, where construction from
// a plain C string would stop.
QByteArray bytes(const char* s, size_t n) { return QByteArray(s, qsizetype(n)); }

struct Case {
  const char* name;
  QByteArray json;
  QString code;  // "" when accepted
};

constexpr QLatin1StringView accepted{""};
// Syntax faults, duplicate keys and excessive nesting share this one code; bytes that are not
// valid UTF-8 have their own.
constexpr QLatin1StringView json = plugincode::invalidJson;
constexpr QLatin1StringView utf8 = plugincode::invalidUtf8;

}  // namespace

TEST(StrictJSON, ConformanceTable) {
  const Case cases[] = {
      // Must accept.
      {"empty array", "[]", accepted},
      {"empty object", "{}", accepted},
      {"top-level scalars", "\"x\"", accepted},
      {"top-level number", " 12 ", accepted},
      {"literals", "[true,false,null]", accepted},
      {"white space everywhere", " \t\r\n{ \"a\" :\n[ 1 , 2 ] }\n", accepted},
      {"negative zero", "[-0]", accepted},
      {"fraction and exponent", "[0.5e-3, 1E+9, -1.5E-2, 123e65]", accepted},
      {"escapes", R"(["\"\\\/\b\f\n\r\t\u0000\u2028"])", accepted},
      {"surrogate pair escape", R"(["\ud83d\uDE00"])", accepted},
      {"raw non-ASCII", "[\"\xC3\xA9\xF0\x9F\x98\x80\"]", accepted},
      {"empty key", "{\"\":0}", accepted},
      {"same key in sibling objects", R"([{"a":1},{"a":1}])", accepted},
      // Must reject.
      {"empty document", "", json},
      {"only white space", " \n", json},
      {"trailing comma in array", "[1,]", json},
      {"trailing comma in object", R"({"a":1,})", json},
      {"leading comma", "[,1]", json},
      {"missing comma", "[1 2]", json},
      {"missing colon", R"({"a" 1})", json},
      {"unquoted key", "{a:1}", json},
      {"single quotes", "['a']", json},
      {"unterminated array", "[1", json},
      {"unterminated string", "[\"abc", json},
      {"backslash at end", "[\"abc\\", json},
      {"extra closing bracket", R"({"a":1}})", json},
      {"second value", "[1] [2]", json},
      {"garbage after value", "[1] x", json},
      {"leading zero", "[01]", json},
      {"fraction without digits", "[-0.]", json},
      {"leading plus", "[+1]", json},
      {"bare fraction", "[.5]", json},
      {"exponent without digits", "[1e]", json},
      {"hexadecimal", "[0x1]", json},
      {"NaN", "[NaN]", json},
      {"Infinity", "[-Infinity]", json},
      {"truncated literal", "[tru]", json},
      {"literal with tail", "[truex]", json},
      {"colon inside a token", "1:2", json},
      {"bad escape", R"(["a\x"])", json},
      {"short unicode escape", R"(["\u00G0"])", json},
      {"raw tab in string", "[\"a\tb\"]", json},
      {"raw line feed in string", "[\"a\nb\"]", json},
      {"form feed is not white space", "[\f1]", json},
      {"no-break space is not white space",
       "[\xC2\xA0"
       "1]",
       json},
      {"invalid byte", "[\"\xFF\"]", utf8},
      {"truncated sequence", "[\"\xC3\"]", utf8},
      {"lone continuation byte", "[\"\x80\"]", utf8},
      // Implementation-defined, decided.
      {"huge exponent", "[1e999999]", accepted},
      {"very long integer", "[123456789012345678901234567890123456789]", accepted},
      {"lone high surrogate escape", R"(["\ud800"])", json},
      {"lone low surrogate escape", R"(["\udc00"])", json},
      {"high surrogate before a plain escape", R"(["\ud800\u0041"])", json},
      {"UTF-8 byte-order mark", "\xEF\xBB\xBF[]", json},
      {"UTF-16 big-endian byte-order mark", bytes("\xFE\xFF\0[\0]", 6), utf8},
      {"UTF-16 little-endian text", bytes("\xFF\xFE[\0]\0", 6), utf8},
      {"overlong slash", "[\"\xC0\xAF\"]", utf8},
      {"overlong three-byte form", "[\"\xE0\x80\xAF\"]", utf8},
      {"encoded surrogate", "[\"\xED\xA0\x80\"]", utf8},
      {"above U+10FFFF", "[\"\xF4\x90\x80\x80\"]", utf8},
      {"500 nested arrays", nested(500, ""), json},
  };
  // EXPECT lets the remaining rows run after a failure, and the row's name tells which one failed.
  for (const Case& c : cases) EXPECT_EQ(outcome(c.json), c.code) << c.name;
}

TEST(StrictJSON, ByteLimitComesFirst) {
  // The limit is inclusive: "[10]" is 4 bytes long, so it passes at 4 and fails at 3.
  EXPECT_EQ(outcome("[10]", 4), accepted);
  EXPECT_EQ(outcome("[10]", 3), QString(plugincode::byteLimit));
  EXPECT_EQ(outcome("[\"\xFF\"]", 3), QString(plugincode::byteLimit));  // before UTF-8 is looked at
  try {
    validateStrictJSON("[10]", 3);
  } catch (const PluginKitError& error) {
    // The check above already proves that this input throws; this one adds the wording.
    EXPECT_EQ(error.message(), "JSON exceeds its byte limit.");
  }
}

TEST(StrictJSON, NestingStopsAtDepth64) {
  // Depth is the number of containers around a value. The 1 inside 64 arrays is at depth 64 and
  // passes; inside 65 it is one too deep.
  EXPECT_EQ(outcome(nested(64, "1")), accepted);
  EXPECT_EQ(outcome(nested(65, "1")), json);
  EXPECT_EQ(outcome(nested(65, "")), accepted);  // the innermost empty array is at depth 64
  EXPECT_EQ(outcome(nested(66, "")), json);
  // The object itself is at depth 64 and would pass, but its member value 1 is at depth 65.
  EXPECT_EQ(outcome(QByteArray(64, '[') + "{\"a\":1}" + QByteArray(64, ']')), json);
  // Deep input is refused without deep recursion.
  EXPECT_EQ(outcome(QByteArray(100000, '[')), json);
  // The replacement yields 50000 copies of a 5-byte opening, 250000 bytes in all. That is below
  // the default limit of 1048576, so depth decides the result and not size.
  EXPECT_EQ(outcome(QByteArray(50000, '{').replace("{", "{\"a\":")), json);
}

TEST(StrictJSON, DuplicateKeysAreCanonicallyEqualDecodedKeys) {
  const Case cases[] = {
      {"equal values", R"({"a":1,"a":1})", json},
      {"escaped and plain spelling", R"({"a":1,"\u0061":2})", json},
      {"NFC and NFD forms", "{\"\xC3\xA9\":1,\"e\\u0301\":2}", json},
      {"nested object", R"([{"x":{"k":1,"k":[]}}])", json},
      {"different keys", R"({"a":1,"A":1,"b":{"a":2}})", accepted},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(c.json), c.code) << c.name;
  try {
    validateStrictJSON(R"({"a":1,"a":1})", defaultByteLimit);
  } catch (const PluginKitError& error) {
    EXPECT_EQ(error.message(), "Malformed JSON, duplicate key, or excessive nesting.");
  }
}

TEST(StrictJSON, ReadsStringsNumbersAndMemberOrder) {
  const JSONValue value = readStrictJSON(R"({"z":"a\"b","a":[-0,1E+9,"\ud83d\ude00"]})", defaultByteLimit);
  ASSERT_EQ(value.members().size(), 2u);
  // Members keep their source order: z stays first although a sorts before it.
  EXPECT_EQ(value.members()[0].name, "z");
  EXPECT_EQ(value.members()[0].value.toString(), "a\"b");  // one string with an escaped quote
  const auto& elements = value.members()[1].value.elements();
  ASSERT_EQ(elements.size(), 3u);
  // Numbers keep their source spelling; turning -0 into an integer would lose the sign.
  EXPECT_EQ(elements[0].numberText(), "-0");
  EXPECT_EQ(elements[1].numberText(), "1E+9");
  EXPECT_EQ(elements[1].toDouble(), 1e9);
  // The value 1000000000 would fit in 64 bits, yet a number written with this exponent gives no
  // integer.
  EXPECT_EQ(elements[1].toInt64(), std::nullopt);
  // The two escapes join into one code point: 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600.
  EXPECT_EQ(elements[2].toString(), QString::fromUtf16(u"\U0001F600"));
}

}  // namespace nv
