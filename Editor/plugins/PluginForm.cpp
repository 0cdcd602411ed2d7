// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/plugins/PluginForm.h"

#include <QSet>
#include <algorithm>

#include "Editor/plugins/PluginErrorCodes.h"
#include "Editor/plugins/PluginKitError.h"
#include "Editor/plugins/PluginTextRules.h"

namespace nv {

namespace {

// Checks plugin forms and the values entered for them, and converts forms to and from JSON. make
// is the gate: decode passes through it, each field is checked against the ids seen so far, and
// the defaults are run through the same validate that takes other parameters. Faults in the form
// go through formError; faults in values are thrown by validate with another code. A field holds
// one of three kinds, so the functions that branch on it must change together when a kind is
// added.
[[noreturn]] void formError(const char* message, const QString& path = {}) {
  throw PluginKitError(plugincode::invalidForm, QString::fromLatin1(message), path);
}

constexpr int maxFields = 16;
// In UTF-16 units, as QString::size counts: an emoji outside the Basic Multilingual Plane uses
// two.
constexpr qint64 maxTextLength = 4096;
constexpr size_t maxOptions = 32;

bool areValidOptions(const std::vector<PluginFormOption>& options) {
  // An empty list could never work, because the default has to equal one of the option values.
  if (options.empty() || options.size() > maxOptions) return false;
  QSet<QString> values;
  for (const PluginFormOption& option : options) {
    // Values must be unique since they are what a parameter stores; labels may repeat.
    if (!isFormId(option.value) || !isBoundedLabel(option.label) || values.contains(option.value)) return false;
    values.insert(option.value);
  }
  return true;
}

void checkField(const PluginFormField& field, QSet<QString>& ids) {
  if (!isFormId(field.id()) || !isBoundedLabel(field.label()) || ids.contains(field.id()))
    formError("Field ids must be unique ASCII ids and labels must contain 1 to 80 scalars.");
  // ids is shared by the calls from make, which is how a repeat in a later field is found.
  ids.insert(field.id());
  if (const auto* text = std::get_if<PluginFormField::Text>(&field.kind)) {
    if (text->maxLength < 1 || text->maxLength > maxTextLength)
      formError("Text maxLength must be between 1 and 4096 UTF-16 units.");
  } else if (const auto* dropdown = std::get_if<PluginFormField::Dropdown>(&field.kind)) {
    if (!areValidOptions(dropdown->options))
      formError("Dropdowns require 1 to 32 unique ASCII choices with bounded labels.");
  }
}

bool acceptsValue(const PluginFormField& field, const PluginParameterValue& value) {
  if (const auto* text = std::get_if<PluginFormField::Text>(&field.kind)) {
    const QString* string = value.asString();
    // asString gives null for a value of another type. With maxLength 5, hello passes and a sixth
    // unit fails; an empty string passes.
    return string && string->size() <= text->maxLength;
  }
  if (const auto* dropdown = std::get_if<PluginFormField::Dropdown>(&field.kind)) {
    const QString* string = value.asString();
    return string && std::any_of(dropdown->options.begin(), dropdown->options.end(),
                                 [&](const PluginFormOption& option) { return option.value == *string; });
  }
  // Tests that a boolean is there, not that it is true, so false is accepted.
  return value.asBool().has_value();
}

}  // namespace

JSONValue PluginFormOption::toJSON() const {
  return JSONValue::object({{"value", JSONValue::string(value)}, {"label", JSONValue::string(label)}});
}

PluginFormOption PluginFormOption::decode(const JSONDecoder& decoder) {
  checkJSONFields(decoder, {"value", "label"});
  return {decoder.member(u"value").string(), decoder.member(u"label").string()};
}

const QString& PluginFormField::id() const {
  // The explicit return type matters: without const QString& the lambda would return a copy and id
  // would refer to a destroyed string.
  return std::visit([](const auto& field) -> const QString& { return field.id; }, kind);
}

const QString& PluginFormField::label() const {
  return std::visit([](const auto& field) -> const QString& { return field.label; }, kind);
}

JSONValue PluginFormField::toJSON() const {
  JSONValue object = JSONValue::object({});
  const auto common = [&](const char* name, const auto& field) {
    object.insert("kind", JSONValue::string(QString::fromLatin1(name)));
    object.insert("id", JSONValue::string(field.id));
    object.insert("label", JSONValue::string(field.label));
  };
  if (const auto* text = std::get_if<Text>(&kind)) {
    common("text", *text);
    object.insert("default", JSONValue::string(text->default_));
    object.insert("maxLength", JSONValue::integer(text->maxLength));
  } else if (const auto* dropdown = std::get_if<Dropdown>(&kind)) {
    common("dropdown", *dropdown);
    object.insert("default", JSONValue::string(dropdown->default_));
    JSONValue options = JSONValue::array({});
    for (const PluginFormOption& option : dropdown->options) options.append(option.toJSON());
    object.insert("options", std::move(options));
  } else {
    // std::get throws if the field is not a toggle, so a new kind without its own branch fails
    // here instead of being written wrongly.
    const Toggle& toggle = std::get<Toggle>(kind);
    common("toggle", toggle);
    object.insert("default", JSONValue::boolean(toggle.default_));
  }
  return object;
}

PluginFormField PluginFormField::decode(const JSONDecoder& decoder) {
  // The kind is read first because it decides which field names are allowed.
  const QString kind = decoder.member(u"kind").string();
  if (kind == u"text") {
    checkJSONFields(decoder, {"kind", "id", "label", "default", "maxLength"});
    Text text{decoder.member(u"id").string(), decoder.member(u"label").string(), decoder.member(u"default").string()};
    text.maxLength = decoder.member(u"maxLength").integer();
    return {text};
  }
  if (kind == u"dropdown") {
    checkJSONFields(decoder, {"kind", "id", "label", "default", "options"});
    Dropdown dropdown{
        decoder.member(u"id").string(), decoder.member(u"label").string(), decoder.member(u"default").string(), {}};
    dropdown.options = decoder.member(u"options").decodeArray<PluginFormOption>();
    return {dropdown};
  }
  if (kind == u"toggle") {
    checkJSONFields(decoder, {"kind", "id", "label", "default"});
    return {Toggle{decoder.member(u"id").string(), decoder.member(u"label").string(),
                   decoder.member(u"default").boolean()}};
  }
  formError("Unknown form field kind.", decoder.pointer());
}

PluginForm PluginForm::make(std::vector<PluginFormField> fields) {
  if (fields.size() > size_t(maxFields)) formError("Forms support at most 16 fields.");
  QSet<QString> ids;
  for (const PluginFormField& field : fields) checkField(field, ids);
  PluginForm form(std::move(fields));
  // Finds what checkField does not: a text default longer than its maxLength or a dropdown default
  // that is no option. A default of abc with maxLength 2 on field note fails with invalidParams at
  // /params/note.
  form.validate(form.defaults());
  return form;
}

PluginParameters PluginForm::defaults() const {
  PluginParameters parameters;
  // make has refused repeated ids, so no insert overwrites another and the result has one entry
  // per field.
  for (const PluginFormField& field : fields_) {
    if (const auto* text = std::get_if<PluginFormField::Text>(&field.kind)) {
      parameters.insert(text->id, PluginParameterValue::string(text->default_));
    } else if (const auto* dropdown = std::get_if<PluginFormField::Dropdown>(&field.kind)) {
      parameters.insert(dropdown->id, PluginParameterValue::string(dropdown->default_));
    } else {
      const auto& toggle = std::get<PluginFormField::Toggle>(field.kind);
      parameters.insert(toggle.id, PluginParameterValue::boolean(toggle.default_));
    }
  }
  return parameters;
}

void PluginForm::validate(const PluginParameters& parameters) const {
  // Equal counts and every id present mean equal sets, as ids are unique. For fields a and b, the
  // keys a and c fail on b, and a, b, c fails on the count.
  bool sameKeys = parameters.size() == qsizetype(fields_.size());
  for (const PluginFormField& field : fields_) sameKeys = sameKeys && parameters.contains(field.id());
  if (!sameKeys)
    throw PluginKitError(plugincode::invalidParams, "Parameters must contain exactly the form's field ids.");
  for (const PluginFormField& field : fields_) {
    // constFind cannot miss here, because the key check above has passed.
    if (!acceptsValue(field, *parameters.constFind(field.id())))
      throw PluginKitError(plugincode::invalidParams, "Parameter type, length, or choice is invalid.",
                           QStringLiteral("/params/") + field.id());
  }
  checkParameterSize(parameters);
}

JSONValue PluginForm::toJSON() const {
  JSONValue fields = JSONValue::array({});
  for (const PluginFormField& field : fields_) fields.append(field.toJSON());
  return JSONValue::object({{"schema", JSONValue::integer(1)}, {"fields", std::move(fields)}});
}

PluginForm PluginForm::decode(const JSONDecoder& decoder) {
  checkJSONFields(decoder, {"schema", "fields"});
  if (decoder.member(u"schema").integer() != 1) formError("Only form schema 1 is supported.");
  // Decoded fields have only had their names and types checked; make applies the limits.
  return make(decoder.member(u"fields").decodeArray<PluginFormField>());
}

}  // namespace nv
