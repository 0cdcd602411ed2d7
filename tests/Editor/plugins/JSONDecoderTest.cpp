// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include "Editor/plugins/JSONDecoder.h"
#include "Editor/plugins/JSONWriter.h"
#include "Editor/plugins/PluginErrorCodes.h"
#include "Editor/plugins/PluginKitError.h"

namespace nv {

namespace {

// The tests turn JSON bytes into typed values and check which error comes back when the bytes
// don't fit. strictDecode first reads the text under this limit, then hands the root to the static
// decode of the requested type, which walks down member by member. The sample types stand for a
// real protocol message, and their toJSON lets a value be written and read back. Failures are
// compared as a pair of error code and JSON Pointer path.
constexpr qsizetype limit = 1 << 20;

// A small document: {"kind": "edits", "edits": [{"start": 0, "end": 1}, ...]}.
struct SampleEdit {
  qint64 start = 0;
  qint64 end = 0;
  friend bool operator==(const SampleEdit&, const SampleEdit&) = default;

  // The field check goes first, so a missing member is reported at the object and not at the
  // member. For {"start":0} the error is invalidFields at "/edits/0", and "end" is never asked
  // for.
  static SampleEdit decode(const JSONDecoder& decoder) {
    checkJSONFields(decoder, {"start", "end"});
    return {decoder.member(u"start").integer(), decoder.member(u"end").integer()};
  }
  JSONValue toJSON() const {
    return JSONValue::object({{"start", JSONValue::integer(start)}, {"end", JSONValue::integer(end)}});
  }
};

// The value text is left out of the table given to enumeration, so "kind":"text" is refused
// although the enum has it.
enum class SampleKind { edits, text };

struct SampleDocument {
  SampleKind kind = SampleKind::edits;
  std::vector<SampleEdit> edits;
  friend bool operator==(const SampleDocument&, const SampleDocument&) = default;

  // The kind is read before the fields are checked, because it decides which fields belong. So
  // {"edits":[]} fails with invalidJson at "/kind". With the two steps swapped it would fail with
  // invalidFields at the root.
  static SampleDocument decode(const JSONDecoder& decoder) {
    SampleDocument document;
    document.kind = decoder.member(u"kind").enumeration<SampleKind>({{u"edits", SampleKind::edits}});
    checkJSONFields(decoder, {"kind", "edits"});
    document.edits = decoder.member(u"edits").decodeArray<SampleEdit>();
    return document;
  }
  // The kind is written as a constant, as decode accepts no other.
  JSONValue toJSON() const {
    JSONValue list = JSONValue::array({});
    for (const SampleEdit& edit : edits) list.append(edit.toJSON());
    return JSONValue::object({{"kind", JSONValue::string("edits")}, {"edits", list}});
  }
};

// The error of decoding `json` as T, as (code, path).
template <typename T>
std::pair<QString, QString> failure(const QByteArray& json) {
  // Only PluginKitError is turned into a pair, and another exception would fail the test. The text
  // "(decoded)" marks success, so a document that decodes by mistake can't match an expected
  // error.
  try {
    strictDecode<T>(json, limit);
  } catch (const PluginKitError& error) {
    return {error.code(), error.path()};
  }
  return {"(decoded)", {}};
}

using Failure = std::pair<QString, QString>;
// The two helpers name the two kinds of mismatch. With shape, the path leads to the offending
// value, or is empty for the text or root as a whole. With fields, it leads to the object whose
// member names are wrong.
Failure shape(const char* path) { return {plugincode::invalidJson, path}; }
Failure fields(const char* path) { return {plugincode::invalidFields, path}; }

}  // namespace

TEST(StrictDecode, SampleDocumentEndToEnd) {
  // The second edit gives its end before its start. Members are looked up by name, so it still
  // becomes {3, 5}.
  const QByteArray valid = R"({"kind":"edits","edits":[{"start":0,"end":2},{"end":5,"start":3},{"start":7,"end":7}]})";
  const SampleDocument document = strictDecode<SampleDocument>(valid, limit);
  EXPECT_EQ(document.edits, (std::vector<SampleEdit>{{0, 2}, {3, 5}, {7, 7}}));

  // Indexes in paths count from zero, so the third edit is "/edits/2". The duplicate key sits
  // inside an edit but is reported with an empty path, unlike the errors found while decoding.
  const struct {
    const char* name;
    QByteArray json;
    Failure expected;
  } cases[] = {
      {"extra member in the second edit",
       R"({"kind":"edits","edits":[{"start":0,"end":2},{"start":3,"end":5,"x":1},{"start":7,"end":7}]})",
       fields("/edits/1")},
      {"string for end of the third edit",
       R"({"kind":"edits","edits":[{"start":0,"end":2},{"start":3,"end":5},{"start":7,"end":"7"}]})",
       shape("/edits/2/end")},
      {"duplicate key deep inside", R"({"kind":"edits","edits":[{"start":0,"end":2,"end":2}]})", shape("")},
      {"missing member of an edit", R"({"kind":"edits","edits":[{"start":0}]})", fields("/edits/0")},
      {"null member", R"({"kind":"edits","edits":[{"start":null,"end":1}]})", shape("/edits/0/start")},
      {"missing discriminating member", R"({"edits":[]})", shape("/kind")},
      {"kind outside its set", R"({"kind":"text","edits":[]})", shape("/kind")},
      {"edits not an array", R"({"kind":"edits","edits":{}})", shape("/edits")},
      {"edit not an object", R"({"kind":"edits","edits":[[]]})", shape("/edits/0")},
      {"root not an object", R"([])", shape("")},
      {"unexpected member at the root", R"({"kind":"edits","edits":[],"more":1})", fields("")},
  };
  for (const auto& c : cases) EXPECT_EQ(failure<SampleDocument>(c.json), c.expected) << c.name;

  // Written compactly and read again, the value is equal.
  const QByteArray written = writeJSON(document.toJSON());
  EXPECT_EQ(strictDecode<SampleDocument>(written, limit), document);
  // The two texts differ in the member order of the second edit, so this also relies on objects
  // comparing without regard to order.
  EXPECT_EQ(readStrictJSON(written, limit), readStrictJSON(valid, limit));
}

TEST(StrictDecode, IntegerMembersTakeOnlyIntegerTokensThatFit) {
  // A token without a value must be refused. 9223372036854775808 is one more than a qint64 can
  // hold, while 1.0 and 1e2 are whole numbers but not written as integers.
  const struct {
    const char* token;
    std::optional<qint64> value;
  } cases[] = {
      {"0", 0},
      {"-0", 0},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", std::nullopt},
      {"123456789012345678901234567890", std::nullopt},
      {"1.0", std::nullopt},
      {"1e2", std::nullopt},
      {"1e999999", std::nullopt},
  };
  for (const auto& c : cases) {
    // The token is pasted in without quotes, so the reader sees it as a number and not as a
    // string.
    const QByteArray json = QByteArray(R"({"kind":"edits","edits":[{"start":)") + c.token + R"(,"end":1}]})";
    if (c.value) {
      EXPECT_EQ(strictDecode<SampleDocument>(json, limit).edits[0].start, *c.value) << c.token;
    } else {
      EXPECT_EQ(failure<SampleDocument>(json), shape("/edits/0/start")) << c.token;
    }
  }
  // Narrower integer types check their own range.
  const JSONValue big = readStrictJSON("[300]", limit);
  EXPECT_EQ(JSONDecoder(big).elements()[0].integer<int>(), 300);
  // A qint8 ends at 127, so 300 has to throw instead of being cut down to fit.
  EXPECT_THROW(JSONDecoder(big).elements()[0].integer<qint8>(), PluginKitError);
  // Doubles take any number within range.
  const JSONValue numbers = readStrictJSON("[1e2, -0.5e-3, 1e999]", limit);
  const auto elements = JSONDecoder(numbers).elements();
  EXPECT_EQ(elements[0].number(), 100.0);
  EXPECT_EQ(elements[1].number(), -0.0005);
  // Reading the text accepted 1e999. The error comes only when a double is asked for.
  EXPECT_THROW(elements[2].number(), PluginKitError);
}

TEST(StrictDecode, PointersEscapeTildeThenSlash) {
  // The tilde has to be escaped before the slash. The other way round, the "~1" made from "/"
  // would itself be escaped and "a/b" would end as "a~01b".
  EXPECT_EQ(jsonPointerToken(u"a/b~c"), "a~1b~0c");
  EXPECT_EQ(jsonPointerToken(u"~1"), "~01");
  const JSONValue value = readStrictJSON(R"({"a/b~c":[{"x":"s"}]})", limit);
  try {
    // The value is a string, so asking for an integer fails at the deepest step and the path must
    // show each step taken to get there.
    JSONDecoder(value).member(u"a/b~c").elements()[0].member(u"x").integer();
    FAIL();
  } catch (const PluginKitError& error) {
    EXPECT_EQ(error.path(), "/a~1b~0c/0/x");
    EXPECT_EQ(error.message(), "JSON does not match the required protocol shape.");
  }
}

TEST(StrictDecode, FieldCheckCountsNullMembersAndReportsTheObject) {
  const JSONValue value = readStrictJSON(R"({"o":{"a":null,"b":1}})", limit);
  const JSONDecoder object = JSONDecoder(value).member(u"o");
  EXPECT_NO_THROW(checkJSONFields(object, {"a", "b"}));
  // The lists cover a member too many, a member missing, and both at once. In each case the path
  // is that of the object, as no single member is to blame.
  for (const QStringList& expected : {QStringList{"a"}, QStringList{"a", "b", "c"}, QStringList{"a", "c"}}) {
    try {
      checkJSONFields(object, expected);
      FAIL() << expected.join(',').toStdString();
    } catch (const PluginKitError& error) {
      EXPECT_EQ(error.code(), plugincode::invalidFields);
      EXPECT_EQ(error.path(), "/o");
      EXPECT_EQ(error.message(), "Missing or unknown JSON fields.");
    }
  }
}

TEST(StrictDecode, ErrorsOfDecodersPassUnchanged) {
  struct Rejecting {
    // The code and path are the decoder's own, so strictDecode must not replace them with its
    // general shape error.
    static Rejecting decode(const JSONDecoder&) { throw PluginKitError("incompatible-api", "No.", "/api"); }
  };
  EXPECT_EQ(failure<Rejecting>("{}"), Failure("incompatible-api", "/api"));
  EXPECT_EQ(failure<Rejecting>("{"), shape(""));  // the reader runs first
}

}  // namespace nv
