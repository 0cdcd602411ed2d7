// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/plugins/JSONValue.h"

#include <QLocale>
#include <charconv>
#include <cmath>
#include <utility>

namespace nv {

// Builds, queries and compares JSON values. The type tag decides which storage counts: strings and
// number tokens share one text field, while arrays and objects have vectors of their own. Numbers
// stay text until a typed accessor parses them, and object members pass through insert, which
// keeps names unique; lookup and comparison rely on that.
JSONValue JSONValue::boolean(bool value) {
  JSONValue result;
  result.type_ = Type::boolean;
  result.bool_ = value;
  return result;
}

JSONValue JSONValue::integer(qint64 value) { return numberToken(QString::number(value)); }

std::optional<JSONValue> JSONValue::number(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  // Large values may come out with an exponent, such as "1e+300"; toInt64 gives none for such a
  // token.
  return numberToken(QString::number(value, 'g', QLocale::FloatingPointShortest));
}

// The token is not checked here, and the writer emits it as it stands, so the caller must pass
// valid number text.
JSONValue JSONValue::numberToken(QString token) {
  JSONValue result;
  result.type_ = Type::number;
  result.text_ = std::move(token);
  return result;
}

JSONValue JSONValue::string(QString value) {
  JSONValue result;
  result.type_ = Type::string;
  result.text_ = std::move(value);
  return result;
}

JSONValue JSONValue::array(std::vector<JSONValue> elements) {
  JSONValue result;
  result.type_ = Type::array;
  result.elements_ = std::move(elements);
  return result;
}

JSONValue JSONValue::object(std::vector<JSONMember> members) {
  JSONValue result;
  result.type_ = Type::object;
  // Going through insert lets a repeated name keep its first position but take its last value:
  // a=1, b=2, a=3 gives a=3, b=2. Each insert scans the members so far, so the cost grows with the
  // square of their number.
  for (JSONMember& member : members) result.insert(std::move(member.name), std::move(member.value));
  return result;
}

JSONValue JSONValue::object(std::initializer_list<JSONMember> members) {
  return object(std::vector<JSONMember>(members));
}

const QString& JSONValue::toString() const {
  // Static, because a reference is returned and must stay valid after the call.
  static const QString empty;
  return type_ == Type::string ? text_ : empty;
}

const QString& JSONValue::numberText() const {
  static const QString empty;
  return type_ == Type::number ? text_ : empty;
}

// The whole token as a T, or none when it does not parse in full or is out of
// T's range.
template <typename T>
std::optional<T> JSONValue::parseNumber() const {
  if (type_ != Type::number) return std::nullopt;
  const QByteArray token = text_.toLatin1();
  T value = 0;
  const char* end = token.constData() + token.size();
  const auto [stop, error] = std::from_chars(token.constData(), end, value);
  // Parsing must consume the whole token: "1.5" read as a qint64 stops at the point with value 1
  // and gives none.
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

std::optional<qint64> JSONValue::toInt64() const { return parseNumber<qint64>(); }

std::optional<double> JSONValue::toDouble() const {
  const std::optional<double> value = parseNumber<double>();
  // from_chars also accepts texts such as "inf" and "nan", which an unchecked token could hold.
  if (value && !std::isfinite(*value)) return std::nullopt;
  return value;
}

// The pointer leads into the member vector, so a later insert that adds a member may leave it
// dangling.
const JSONValue* JSONValue::member(QStringView name) const {
  for (const JSONMember& member : members_) {
    if (member.name == name) return &member.value;
  }
  return nullptr;
}

void JSONValue::insert(QString name, JSONValue value) {
  for (JSONMember& member : members_) {
    if (member.name == name) {
      member.value = std::move(value);
      return;
    }
  }
  members_.push_back({std::move(name), std::move(value)});
}

void JSONValue::append(JSONValue element) { elements_.push_back(std::move(element)); }

bool operator==(const JSONValue& a, const JSONValue& b) {
  if (a.type_ != b.type_) return false;
  switch (a.type_) {
    case JSONValue::Type::null:
      return true;
    case JSONValue::Type::boolean:
      return a.bool_ == b.bool_;
    case JSONValue::Type::number:
    case JSONValue::Type::string:
      // Equal token text is required, so the numbers 1 and 1.0 differ.
      return a.text_ == b.text_;
    case JSONValue::Type::array:
      return a.elements_ == b.elements_;
    case JSONValue::Type::object:
      // With equal counts and unique names, finding each member of `a` in `b` is enough; order
      // plays no part.
      if (a.members_.size() != b.members_.size()) return false;
      for (const JSONMember& member : a.members_) {
        const JSONValue* other = b.member(member.name);
        if (!other || !(*other == member.value)) return false;
      }
      return true;
  }
  return false;
}

}  // namespace nv
