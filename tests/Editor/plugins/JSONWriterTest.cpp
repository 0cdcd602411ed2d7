// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QByteArray>
#include <cmath>

#include "Editor/plugins/JSONWriter.h"
#include "Editor/plugins/StrictJSON.h"

namespace nv {

namespace {

// The tests pin down the exact bytes the JSON writer produces and check that they read back as an
// equal value. The sample holds nested objects and arrays, a null, an empty array, a slash in a
// key and a non-ASCII letter, with its members in no alphabetical order, so each write option
// leaves a visible trace in the output. Other tests compare the size computed for a string with
// the bytes really written, and check how objects compare.
JSONValue sample() {
  return JSONValue::object(
      {{"b", JSONValue::object({{"a/b", JSONValue::string("\xC3\xA9")}, {"n", JSONValue::integer(-3)}})},
       {"a", JSONValue::array({JSONValue::integer(1),
                               JSONValue::object({{"z", JSONValue::boolean(true)}, {"y", JSONValue()}}),
                               JSONValue::array({})})}});
}

}  // namespace

TEST(JSONWriter, FourFormsByteForByte) {
  // By default the members keep the order they were given in, slashes are escaped, and the
  // accented letter stays as its UTF-8 bytes.
  EXPECT_EQ(writeJSON(sample()), "{\"b\":{\"a\\/b\":\"\xC3\xA9\",\"n\":-3},\"a\":[1,{\"z\":true,\"y\":null},[]]}");
  // Sorting reaches nested objects too, so "y" now comes before "z". Array elements keep their
  // order.
  EXPECT_EQ(writeJSON(sample(), {.sortedKeys = true, .escapeSlashes = false}),
            "{\"a\":[1,{\"y\":null,\"z\":true},[]],\"b\":{\"a/b\":\"\xC3\xA9\",\"n\":-3}}");
  // Pretty output indents by two spaces and puts a space on both sides of the colon, but an empty
  // array stays on one line.
  EXPECT_EQ(writeJSON(sample(), {.pretty = true}),
            "{\n"
            "  \"b\" : {\n"
            "    \"a\\/b\" : \"\xC3\xA9\",\n"
            "    \"n\" : -3\n"
            "  },\n"
            "  \"a\" : [\n"
            "    1,\n"
            "    {\n"
            "      \"z\" : true,\n"
            "      \"y\" : null\n"
            "    },\n"
            "    []\n"
            "  ]\n"
            "}");
  EXPECT_EQ(writeJSON(sample(), {.pretty = true, .sortedKeys = true, .escapeSlashes = false}),
            "{\n"
            "  \"a\" : [\n"
            "    1,\n"
            "    {\n"
            "      \"y\" : null,\n"
            "      \"z\" : true\n"
            "    },\n"
            "    []\n"
            "  ],\n"
            "  \"b\" : {\n"
            "    \"a/b\" : \"\xC3\xA9\",\n"
            "    \"n\" : -3\n"
            "  }\n"
            "}");
}

TEST(JSONWriter, EveryFormReadsBackEqual) {
  JSONValue value = sample();
  // The string mixes characters with a short escape, control characters without one, and an emoji
  // that takes two UTF-16 units.
  value.insert("text", JSONValue::string(QString::fromUtf16(u"q\"\\\b\f\n\r\t\u0001\u001F\u007F\U0001F600")));
  value.insert("small", *JSONValue::number(0.1));
  value.insert("large", *JSONValue::number(-1.5e300));
  value.insert("whole", *JSONValue::number(2.0));
  for (const bool pretty : {false, true}) {
    for (const bool sorted : {false, true}) {
      for (const bool slashes : {false, true}) {
        // The values are given by position: pretty, sortedKeys, escapeSlashes. The three loops
        // cover all eight combinations.
        const QByteArray written = writeJSON(value, {pretty, sorted, slashes});
        EXPECT_EQ(readStrictJSON(written, 1 << 20), value) << written.toStdString();
      }
    }
  }
  // Control characters without a short escape are written with four lowercase hex digits.
  EXPECT_EQ(writeJSON(JSONValue::string(QString::fromUtf16(u"\u0001\u001F"))), "\"\\u0001\\u001f\"");
  EXPECT_EQ(JSONValue::number(0.1)->numberText(), "0.1");
  EXPECT_EQ(JSONValue::number(2.0)->numberText(), "2");
  // JSON can't express NaN or infinity, so no value is made for them.
  EXPECT_FALSE(JSONValue::number(NAN));
  EXPECT_FALSE(JSONValue::number(INFINITY));
}

TEST(JSONWriter, AStringsSizeWithoutWritingIt) {
  // Half of a surrogate pair has no valid UTF-8 form, so the size must agree with whatever the
  // writer puts in its place.
  const QString lone = QString(QChar(0xD83D)) + u'x';
  for (const QString& text :
       {QString(), QStringLiteral("plain"), QString::fromUtf16(u"q\"\\\b\f\n\r\t\u0001\u001F\u007F"),
        QStringLiteral("https://example.com/a/b"), QString::fromUtf16(u"\u00E9\u4E2D\U0001F600"), lone}) {
    for (const bool slashes : {false, true}) {
      const JSONWriteOptions options{false, false, slashes};
      // The size includes the quotes: "plain" takes 7 bytes. The web address has four slashes, so
      // it takes four bytes more when they are escaped.
      EXPECT_EQ(jsonStringSize(text, options), writeJSON(JSONValue::string(text), options).size())
          << text.toStdString();
    }
  }
}

TEST(JSONWriter, ObjectsCompareAsMemberSets) {
  const JSONValue a = JSONValue::object({{"x", JSONValue::integer(1)}, {"y", JSONValue()}});
  const JSONValue b = JSONValue::object({{"y", JSONValue()}, {"x", JSONValue::integer(1)}});
  EXPECT_EQ(a, b);
  // A member that is null is not the same as a missing member.
  EXPECT_NE(a, JSONValue::object({{"x", JSONValue::integer(1)}}));
  EXPECT_NE(a, JSONValue::object({{"x", JSONValue::integer(2)}, {"y", JSONValue()}}));
  JSONValue c = a;
  c.insert("x", JSONValue::integer(2));  // replaces in place
  EXPECT_EQ(c.members().size(), 2u);
  EXPECT_EQ(c.members()[0].value, JSONValue::integer(2));
}

}  // namespace nv
