// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include "Editor/plugins/JSONWriter.h"
#include "Editor/plugins/PluginErrorCodes.h"
#include "Editor/plugins/PluginForm.h"
#include "Editor/plugins/PluginTextAction.h"
#include "tests/support/PluginFailure.h"

namespace nv {
using nv::testing::failureOf;
using nv::testing::noFailure;
using nv::testing::PluginFailure;

namespace {

using Field = PluginFormField;

// The label is fixed to "Text", so a test picks just the id, the default and the limit. The
// arguments here run id, default, maxLength, while Field::Text takes the label second.
Field text(const QString& id, const QString& default_ = "", qint64 maxLength = 8) {
  return {Field::Text{id, "Text", default_, maxLength}};
}
Field dropdown(const QString& id, const QString& default_, std::vector<PluginFormOption> options) {
  return {Field::Dropdown{id, "Choice", default_, std::move(options)}};
}
Field toggle(const QString& id, bool default_ = false) { return {Field::Toggle{id, "Toggle", default_}}; }

// The path is empty because a broken form rule is reported against the form as a whole, and the
// message tells the rules apart.
PluginFailure formRule(const char* message) { return {plugincode::invalidForm, "", message}; }
// A wrong type, an excess length and an unknown choice share this one message, so a test can tell
// them apart by the path alone: paramsAt("mode") expects "/params/mode".
PluginFailure paramsAt(const QString& id) {
  return {plugincode::invalidParams, "/params/" + id, "Parameter type, length, or choice is invalid."};
}
// A missing key and a surplus key give this same failure, with an empty path because the fault
// lies in the set of keys and not in one value.
const PluginFailure wrongKeys{plugincode::invalidParams, "", "Parameters must contain exactly the form's field ids."};

// Takes the fields by value so they can be moved into make while the caller's table entry stays
// intact. The built form is dropped, since the tests here look at the failure alone.
PluginFailure makeFailure(std::vector<Field> fields) {
  return failureOf([&] { PluginForm::make(std::move(fields)); });
}

// The sample form: a text of at most 5 units, a dropdown and a toggle.
PluginForm sampleForm() {
  // The decoding test compares its JSON with this form, so ids, labels, defaults, limits and field
  // order must change in both places together.
  return PluginForm::make({text("title", "ab", 5), dropdown("mode", "fast", {{"fast", "Fast"}, {"slow", "Slow"}}),
                           toggle("dry_run", true)});
}

}  // namespace

TEST(PluginForm, DefaultsPassTheirOwnCheckAndWrongParametersFailWithTheirPath) {
  const PluginForm form = sampleForm();
  const PluginParameters defaults = form.defaults();
  // Defaults are keyed by field id. The dropdown contributes its option value "fast", not the
  // label "Fast", and the toggle contributes a real boolean.
  EXPECT_EQ(defaults, (PluginParameters{{"title", PluginParameterValue::string("ab")},
                                        {"mode", PluginParameterValue::string("fast")},
                                        {"dry_run", PluginParameterValue::boolean(true)}}));
  EXPECT_EQ(failureOf([&] { form.validate(defaults); }), noFailure());

  // Changes one entry in a copy of the valid defaults, so a failure can come from that entry
  // alone. An empty optional removes the key, and a key the form lacks is added as an extra.
  const auto with = [&](const QString& key, std::optional<PluginParameterValue> value) {
    PluginParameters parameters = defaults;
    if (value) {
      parameters.insert(key, *value);
    } else {
      parameters.remove(key);
    }
    return failureOf([&] { form.validate(parameters); });
  };
  // One scalar outside the Basic Multilingual Plane, stored as two UTF-16 units. It shows which of
  // the two the length limit counts.
  const QString surrogatePair = QString::fromUtf16(u"\U0001F600");
  EXPECT_EQ(with("mode", std::nullopt), wrongKeys);
  EXPECT_EQ(with("extra", PluginParameterValue::boolean(false)), wrongKeys);
  EXPECT_EQ(with("dry_run", PluginParameterValue::string("true")), paramsAt("dry_run"));
  EXPECT_EQ(with("title", PluginParameterValue::boolean(true)), paramsAt("title"));
  // "Fast" is the label of the option whose value is "fast". Choices are matched by value and with
  // case, so the label is refused.
  EXPECT_EQ(with("mode", PluginParameterValue::string("Fast")), paramsAt("mode"));
  EXPECT_EQ(with("mode", PluginParameterValue::string("slow")), noFailure());
  EXPECT_EQ(with("title", PluginParameterValue::string("abcde")), noFailure());
  EXPECT_EQ(with("title", PluginParameterValue::string("abcdef")), paramsAt("title"));
  // Three letters and the pair make 3 + 2 = 5 units, exactly the limit of 5. Counting UTF-8 bytes
  // would give 3 + 4 = 7 and refuse it.
  EXPECT_EQ(with("title", PluginParameterValue::string("abc" + surrogatePair)), noFailure());
  EXPECT_EQ(with("title", PluginParameterValue::string("abcd" + surrogatePair)), paramsAt("title"));  // counts two
  // The first failing field in form order is reported.
  PluginParameters twoWrong = defaults;
  // The keys go in against form order, and dry_run also sorts before mode. Getting mode back
  // therefore shows that neither insertion order nor alphabetical order picks the reported field.
  twoWrong.insert("dry_run", PluginParameterValue::string("x"));
  twoWrong.insert("mode", PluginParameterValue::string("x"));
  EXPECT_EQ(failureOf([&] { form.validate(twoWrong); }), paramsAt("mode"));
}

TEST(PluginForm, FormRules) {
  // One letter and 31 digits give the longest accepted id of 32 characters. Adding "x" later makes
  // 33.
  const QString id32 = "a" + QString(31, u'9');
  // Counts as one scalar but two UTF-16 units, so a label of 80 of them passes the limit of 80
  // scalars although its QString size is 160.
  const QString emoji = QString::fromUtf16(u"\U0001F600");
  const PluginFailure idRule = formRule("Field ids must be unique ASCII ids and labels must contain 1 to 80 scalars.");
  const PluginFailure lengthRule = formRule("Text maxLength must be between 1 and 4096 UTF-16 units.");
  const PluginFailure optionRule = formRule("Dropdowns require 1 to 32 unique ASCII choices with bounded labels.");
  const auto labelled = [](const QString& label) { return Field{Field::Toggle{"t", label, false}}; };
  // Values run from o0 upwards and are unique, while the labels repeat on purpose to show that
  // labels may. The default "o0" exists for a count of 1 or more, which leaves the count as the
  // single fault at 33.
  const auto options = [](int count) {
    std::vector<PluginFormOption> list;
    for (int i = 0; i < count; ++i) list.push_back({QString("o%1").arg(i), "Same label"});
    return list;
  };
  std::vector<Field> sixteen;
  // Ids f0 to f15 are distinct and valid, and f16 is too, so the seventeenth field breaks the
  // count rule and nothing else.
  for (int i = 0; i < 16; ++i) sixteen.push_back(toggle(QString("f%1").arg(i)));
  std::vector<Field> seventeen = sixteen;
  seventeen.push_back(toggle("f16"));

  // Boundary cases come in pairs, one at the limit and one just past it. Some rows hold two faults
  // to fix the order of checks: with no options the default "o0" is also not a choice, yet the
  // option rule is reported, because defaults are checked after the field rules.
  const struct {
    const char* name;
    std::vector<Field> fields;
    PluginFailure expected;
  } cases[] = {
      {"no fields", {}, noFailure()},
      {"16 fields", sixteen, noFailure()},
      {"17 fields", seventeen, formRule("Forms support at most 16 fields.")},
      {"ids a and a_1", {toggle("a"), toggle("a_1")}, noFailure()},
      {"32-character id", {toggle(id32)}, noFailure()},
      {"33-character id", {toggle(id32 + "x")}, idRule},
      {"upper-case id", {toggle("A")}, idRule},
      {"leading underscore", {toggle("_a")}, idRule},
      {"leading digit", {toggle("1a")}, idRule},
      {"hyphen", {toggle("a-b")}, idRule},
      {"non-ASCII letter", {toggle(QString::fromUtf16(u"\u00e9t"))}, idRule},
      {"trailing line feed", {toggle("a\n")}, idRule},
      {"repeated id", {toggle("a"), text("a")}, idRule},
      {"80 emoji label", {labelled(emoji.repeated(80))}, noFailure()},
      {"81 scalar label", {labelled(emoji.repeated(80) + "x")}, idRule},
      {"empty label", {labelled("")}, idRule},
      {"label of spaces", {labelled("   ")}, noFailure()},
      {"maxLength 1 and 4096", {text("a", "", 1), text("b", "", 4096)}, noFailure()},
      {"maxLength 0", {text("a", "", 0)}, lengthRule},
      {"maxLength 4097", {text("a", "", 4097)}, lengthRule},
      {"32 options, labels repeated", {dropdown("d", "o0", options(32))}, noFailure()},
      {"no options", {dropdown("d", "o0", {})}, optionRule},
      {"33 options", {dropdown("d", "o0", options(33))}, optionRule},
      {"repeated option value", {dropdown("d", "x", {{"x", "X"}, {"x", "Y"}})}, optionRule},
      {"option value not an id", {dropdown("d", "X", {{"X", "X"}})}, optionRule},
      {"empty option label", {dropdown("d", "x", {{"x", ""}})}, optionRule},
      // Field rules run field by field: the first field's fault wins.
      {"bad maxLength before a bad id", {text("a", "", 0), toggle("B")}, lengthRule},
      // The defaults then pass through the parameter check.
      {"text default too long", {text("t", "abc", 2)}, paramsAt("t")},
      {"text default of a surrogate pair in one unit", {text("t", emoji, 1)}, paramsAt("t")},
      {"dropdown default outside options", {dropdown("d", "y", {{"x", "X"}})}, paramsAt("d")},
  };
  for (const auto& c : cases) EXPECT_EQ(makeFailure(c.fields), c.expected) << c.name;
}

TEST(PluginForm, DecodesStrictlyAndWritesBack) {
  // The members stand in the order the writer emits them, without spaces, because the text is
  // later compared with the written output byte for byte.
  const QByteArray json = R"({"schema":1,"fields":[)"
                          R"({"kind":"text","id":"title","label":"Text","default":"ab","maxLength":5},)"
                          R"({"kind":"dropdown","id":"mode","label":"Choice","default":"fast",)"
                          R"("options":[{"value":"fast","label":"Fast"},{"value":"slow","label":"Slow"}]},)"
                          R"({"kind":"toggle","id":"dry_run","label":"Toggle","default":true}]})";
  const PluginForm form = strictDecode<PluginForm>(json, 1 << 20);
  EXPECT_EQ(form, sampleForm());
  // Equal objects would not be enough here: this also pins member order, spacing and the schema
  // member in the output.
  EXPECT_EQ(writeJSON(form.toJSON()), json);

  // A form without fields is valid. It yields no defaults, accepts an empty parameter set and
  // refuses a single extra key.
  const PluginForm empty = strictDecode<PluginForm>(R"({"schema":1,"fields":[]})", 1024);
  EXPECT_TRUE(empty.defaults().isEmpty());
  EXPECT_EQ(failureOf([&] { empty.validate({}); }), noFailure());
  EXPECT_EQ(failureOf([&] { empty.validate({{"a", PluginParameterValue::boolean(true)}}); }), wrongKeys);

  using nv::testing::decodeFailure;
  // Places the object second, after a valid toggle with id "a", so its failures carry the path
  // "/fields/1". The last case reuses "a" to get a duplicate that shows up once decoding has
  // succeeded.
  const auto field = [](const char* object) {
    return QByteArray(R"({"schema":1,"fields":[{"kind":"toggle","id":"a","label":"A","default":false},)") + object +
           "]}";
  };
  // Structural faults name the exact spot, such as "/fields/1/options/0", while form rules report
  // an empty path. The object with kind 1 also lacks its other members, yet the failure points at
  // kind, so kind is read before the member set is checked.
  const struct {
    const char* name;
    QByteArray json;
    PluginFailure expected;
  } cases[] = {
      {"schema 2", R"({"schema":2,"fields":[]})", formRule("Only form schema 1 is supported.")},
      {"missing fields", R"({"schema":1})", {plugincode::invalidFields, ""}},
      {"unknown kind",
       field(R"({"kind":"number","id":"b"})"),
       {plugincode::invalidForm, "/fields/1", "Unknown form field kind."}},
      {"kind not a string", field(R"({"kind":1})"), {plugincode::invalidJson, "/fields/1/kind"}},
      {"text with options",
       field(R"({"kind":"text","id":"b","label":"B","default":"","maxLength":1,"options":[]})"),
       {plugincode::invalidFields, "/fields/1"}},
      {"option with a third key",
       field(R"({"kind":"dropdown","id":"b","label":"B","default":"x","options":[{"value":"x","label":"X","y":1}]})"),
       {plugincode::invalidFields, "/fields/1/options/0"}},
      {"toggle default a string",
       field(R"({"kind":"toggle","id":"b","label":"B","default":"true"})"),
       {plugincode::invalidJson, "/fields/1/default"}},
      {"rules after decoding", field(R"({"kind":"toggle","id":"a","label":"B","default":true})"),
       formRule("Field ids must be unique ASCII ids and labels must contain 1 to 80 scalars.")},
  };
  for (const auto& c : cases) EXPECT_EQ(decodeFailure<PluginForm>(c.json), c.expected) << c.name;
}

TEST(PluginParameters, ValuesAreStringsOrBooleans) {
  const JSONValue object = readStrictJSON(R"({"a":"x","b":false,"c":1,"d":null,"e":[]})", 1024);
  const JSONDecoder root(object);
  EXPECT_EQ(root.member(u"a").decode<PluginParameterValue>(), PluginParameterValue::string("x"));
  EXPECT_EQ(root.member(u"b").decode<PluginParameterValue>(), PluginParameterValue::boolean(false));
  // The type takes part in equality, so the text "false" and the boolean false stay distinct.
  EXPECT_NE(PluginParameterValue::string("false"), PluginParameterValue::boolean(false));
  // A number, a null and an array are each refused. The path is just the key because the values
  // sit directly in the root object.
  for (const char* key : {"c", "d", "e"}) {
    EXPECT_EQ(failureOf([&] { root.member(QString::fromLatin1(key)).decode<PluginParameterValue>(); }),
              PluginFailure(plugincode::invalidParams, QString("/") + key, "Parameters must be strings or booleans."))
        << key;
  }
  const PluginParameters parameters{{"a", PluginParameterValue::string("x/y")},
                                    {"b", PluginParameterValue::boolean(true)}};
  // Goes through text and back, so writer and reader must agree on the format, including a value
  // that holds a slash.
  EXPECT_EQ(decodeParameters(JSONDecoder(readStrictJSON(writeJSON(parametersToJSON(parameters)), 1024))), parameters);
}

// The limit is 65536 bytes, tested on the unescaped keys and values first and then on the written
// JSON. Both steps give the same failure, so a caller can't tell which one refused.
TEST(PluginParameters, SizeLimitOnRawBytesThenOnTheEncoding) {
  const PluginFailure tooLarge{plugincode::inputLimit, "", "Parameters exceed 64 KiB."};
  const auto sizeFailure = [](const PluginParameters& parameters) {
    return failureOf([&] { checkParameterSize(parameters); });
  };
  // With the key "k", an unescaped value of n bytes has a raw size of n + 1 and an encoded size of
  // n + 8, so 65528 is the longest that fits.
  const auto one = [](const QString& value) { return PluginParameters{{"k", PluginParameterValue::string(value)}}; };
  // {"k":"…"} adds 8 bytes to the raw total.
  EXPECT_EQ(sizeFailure(one(QString(65528, u'a'))), noFailure());
  EXPECT_EQ(sizeFailure(one(QString(65529, u'a'))), tooLarge);  // raw 65530 passes, the encoding does not
  EXPECT_EQ(sizeFailure(one(QString(65535, u'a'))), tooLarge);  // raw exactly 65536
  EXPECT_EQ(sizeFailure(one(QString(65536, u'a'))), tooLarge);  // raw 65537
  // Escaping doubles a quote: 33000 raw bytes encode past the limit.
  EXPECT_EQ(sizeFailure(one(QString(30000, u'"'))), noFailure());
  // The raw size is 33001 and passes, but the encoding takes 2 × 33000 + 8 = 66008 bytes. The
  // 30000 quotes before it need 60008 and fit.
  EXPECT_EQ(sizeFailure(one(QString(33000, u'"'))), tooLarge);
  // Booleans add nothing to the raw total, multi-byte characters their UTF-8 length.
  EXPECT_EQ(sizeFailure(one(QString(21842, QChar(0x20AC)))), noFailure());  // 65526 bytes + 8
  // 21843 × 3 + 8 = 65537, one byte too many. Counted in UTF-16 units the same text would be far
  // below the limit.
  EXPECT_EQ(sizeFailure(one(QString(21843, QChar(0x20AC)))), tooLarge);
  // A form checks the size last: 16 full text fields pass their own rule but
  // not the limit.
  std::vector<Field> fields;
  PluginParameters full;
  for (int i = 0; i < 16; ++i) {
    fields.push_back(text(QString("t%1").arg(i), "", 4096));
    // Each value has exactly its field's maxLength, so no field fails by itself. Sixteen of them
    // make 16 × 4096 = 65536 bytes before a single key is added, which puts the total over the
    // limit.
    full.insert(QString("t%1").arg(i), PluginParameterValue::string(QString(4096, u'a')));
  }
  const PluginForm form = PluginForm::make(fields);
  EXPECT_EQ(failureOf([&] { form.validate(full); }), tooLarge);
}

TEST(PluginTextAction, RawValues) {
  // The comparison covers order as well as content, so a new or moved action has to be entered
  // here.
  EXPECT_EQ(allCases<PluginTextAction>(), (std::array{PluginTextAction::insert, PluginTextAction::replace}));
  EXPECT_EQ(rawValue(PluginTextAction::replace), QLatin1StringView("replace"));
  EXPECT_EQ(fromRawValue<PluginTextAction>(u"insert"), PluginTextAction::insert);
  // Raw values are matched with case, and an unknown one gives an empty optional.
  EXPECT_EQ(fromRawValue<PluginTextAction>(u"Insert"), std::nullopt);
}

}  // namespace nv
