// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/plugins/JSONDecoder.h"

#include "Editor/plugins/PluginErrorCodes.h"
#include "Editor/plugins/PluginKitError.h"

namespace nv {

namespace {

// Walks a parsed JSON tree one value at a time and carries beside each value the pointer text that
// led to it, so a failed check can say where it failed. Steps to a member or element make a child
// decoder from the parent's pointer plus one token, while the scalar readers check the type before
// they convert. A decoder holds only the address of its value, so the tree must outlive every
// decoder made from it.
[[noreturn]] void throwShapeErrorAt(const QString& pointer) {
  throw PluginKitError(plugincode::invalidJson, "JSON does not match the required protocol shape.", pointer);
}

}  // namespace

QString jsonPointerToken(QStringView name) {
  QString token = name.toString();
  // Tildes must go first: "a/b~" becomes "a/b~0" and then "a~1b~0". In the other order the tilde
  // of the new "~1" would be escaped again.
  token.replace(u'~', QStringLiteral("~0"));
  token.replace(u'/', QStringLiteral("~1"));
  return token;
}

void JSONDecoder::throwShapeError() const { throwShapeErrorAt(pointer_); }

const JSONValue& JSONDecoder::object() const {
  if (value_->type() != JSONValue::Type::object) throwShapeError();
  return *value_;
}

JSONDecoder JSONDecoder::member(QStringView name) const {
  const QString pointer = pointer_ + u'/' + jsonPointerToken(name);
  // A value that is not an object fails inside object() at its own pointer; only an absent member
  // is reported at the child's.
  const JSONValue* value = object().member(name);
  if (!value) throwShapeErrorAt(pointer);
  return JSONDecoder(*value, pointer);
}

std::optional<JSONDecoder> JSONDecoder::optionalMember(QStringView name) const {
  const JSONValue* value = object().member(name);
  if (!value) return std::nullopt;
  return JSONDecoder(*value, pointer_ + u'/' + jsonPointerToken(name));
}

std::vector<JSONDecoder> JSONDecoder::elements() const {
  if (value_->type() != JSONValue::Type::array) throwShapeError();
  std::vector<JSONDecoder> result;
  result.reserve(value_->elements().size());
  for (size_t i = 0; i < value_->elements().size(); ++i)
    result.push_back(JSONDecoder(value_->elements()[i], pointer_ + u'/' + QString::number(i)));
  return result;
}

QString JSONDecoder::string() const {
  if (value_->type() != JSONValue::Type::string) throwShapeError();
  return value_->toString();
}

bool JSONDecoder::boolean() const {
  if (value_->type() != JSONValue::Type::boolean) throwShapeError();
  return value_->toBool();
}

double JSONDecoder::number() const {
  const std::optional<double> value = value_->toDouble();
  // None covers both a value that is not a number and a number with no finite double.
  if (!value) throwShapeError();
  return *value;
}

void checkJSONFields(const JSONDecoder& object, const QStringList& expected) {
  if (object.value().type() != JSONValue::Type::object) object.throwShapeError();
  const std::vector<JSONMember>& members = object.value().members();
  // Equal counts plus every name expected prove the sets equal, because an object holds no name
  // twice and `expected` must not either.
  bool exact = members.size() == size_t(expected.size());
  for (const JSONMember& member : members) exact = exact && expected.contains(member.name);
  if (!exact) throw PluginKitError(plugincode::invalidFields, "Missing or unknown JSON fields.", object.pointer());
}

}  // namespace nv
