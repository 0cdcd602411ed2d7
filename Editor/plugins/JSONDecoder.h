// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Typed decoding of a strictly read document. A JSONDecoder is one value of
// the document together with its location as a JSON Pointer; every shape
// fault (a missing member, a wrong type, a null, a name outside an
// enumeration, a number that does not fit) throws "invalid-json", "JSON does
// not match the required protocol shape." at the pointer of that value (of the
// missing member for a missing one). Errors that decoders throw themselves
// pass through unchanged.
//
// A document type T decodes with `static T decode(const JSONDecoder&)`; its
// object decoders call checkJSONFields before reading members, after reading
// only their discriminating members.
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <concepts>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

#include "Editor/plugins/JSONValue.h"
#include "Editor/plugins/StrictJSON.h"

namespace nv {

class JSONDecoder {
 public:
  // The root of a document: the pointer "".
  explicit JSONDecoder(const JSONValue& value) : value_(&value) {}

  const JSONValue& value() const { return *value_; }
  const QString& pointer() const { return pointer_; }

  // The member named `name`; the shape error at its pointer when absent or
  // when this is not an object.
  JSONDecoder member(QStringView name) const;
  // The member, or none when absent (a member present as null is returned and
  // fails when read).
  std::optional<JSONDecoder> optionalMember(QStringView name) const;
  // The elements of an array.
  std::vector<JSONDecoder> elements() const;

  QString string() const;
  bool boolean() const;
  // Only integer tokens (no fraction, no exponent) within T's range.
  template <std::integral T = qint64>
  T integer() const {
    const std::optional<qint64> value = value_->toInt64();
    if (!value || !std::in_range<T>(*value)) throwShapeError();
    return T(*value);
  }
  // Any number within the finite range of double.
  double number() const;
  // The case whose name equals the string here.
  template <typename E>
  E enumeration(std::initializer_list<std::pair<QStringView, E>> cases) const {
    const QString name = string();
    for (const auto& [caseName, value] : cases) {
      if (caseName == name) return value;
    }
    throwShapeError();
  }

  template <typename T>
  T decode() const {
    return T::decode(*this);
  }
  template <typename T>
  std::vector<T> decodeArray() const {
    std::vector<T> result;
    for (const JSONDecoder& element : elements()) result.push_back(element.decode<T>());
    return result;
  }

  [[noreturn]] void throwShapeError() const;

 private:
  JSONDecoder(const JSONValue& value, QString pointer) : value_(&value), pointer_(std::move(pointer)) {}
  const JSONValue& object() const;

  const JSONValue* value_;
  QString pointer_;
};

// A member name as a JSON Pointer reference token: "~" becomes "~0", then "/"
// becomes "~1".
QString jsonPointerToken(QStringView name);

// Throws "invalid-fields" at the object's own pointer unless its member names
// are exactly `expected` (a member whose value is null counts as present); the
// shape error when the value is not an object.
void checkJSONFields(const JSONDecoder& object, const QStringList& expected);

// Reads `bytes` strictly within `limit`, then decodes a T from the root.
template <typename T>
T strictDecode(QByteArrayView bytes, qsizetype limit) {
  const JSONValue root = readStrictJSON(bytes, limit);
  return JSONDecoder(root).decode<T>();
}

}  // namespace nv
