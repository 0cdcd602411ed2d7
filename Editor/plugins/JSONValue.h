// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A JSON document as the strict reader gives it and the writer takes it.
// Objects keep their members in order; numbers keep their token text, so
// what was read is written back unchanged, and typed access is checked.
#include <QString>
#include <QStringView>
#include <initializer_list>
#include <optional>
#include <vector>

namespace nv {

struct JSONMember;

class JSONValue {
 public:
  enum class Type { null, boolean, number, string, array, object };

  JSONValue() = default;  // null
  static JSONValue boolean(bool value);
  static JSONValue integer(qint64 value);
  // The shortest text that reads back as `value`; none for infinities and NaN.
  static std::optional<JSONValue> number(double value);
  // A token of the JSON number grammar, kept as written (the reader's form).
  static JSONValue numberToken(QString token);
  static JSONValue string(QString value);
  static JSONValue array(std::vector<JSONValue> elements);
  static JSONValue object(std::vector<JSONMember> members);
  static JSONValue object(std::initializer_list<JSONMember> members);

  Type type() const { return type_; }
  bool isNull() const { return type_ == Type::null; }

  // Each accessor answers for its own type only (false, "" or empty otherwise).
  bool toBool() const { return type_ == Type::boolean && bool_; }
  const QString& toString() const;    // a string's value
  const QString& numberText() const;  // a number's token
  // The number as a 64-bit integer: only tokens without fraction or exponent
  // that fit; none otherwise.
  std::optional<qint64> toInt64() const;
  // The number as a finite double; none when it is out of the double range.
  std::optional<double> toDouble() const;
  const std::vector<JSONValue>& elements() const { return elements_; }
  const std::vector<JSONMember>& members() const { return members_; }
  // The value of the member named exactly `name`, or null when absent.
  const JSONValue* member(QStringView name) const;
  // Sets a member, replacing the value of one with the same name in place.
  void insert(QString name, JSONValue value);
  void append(JSONValue element);

  // Objects compare as sets of members; everything else by value (numbers by
  // their token text).
  friend bool operator==(const JSONValue& a, const JSONValue& b);

 private:
  template <typename T>
  std::optional<T> parseNumber() const;

  Type type_ = Type::null;
  bool bool_ = false;
  QString text_;  // a string's value or a number's token
  std::vector<JSONValue> elements_;
  std::vector<JSONMember> members_;
};

struct JSONMember {
  QString name;
  JSONValue value;
  friend bool operator==(const JSONMember&, const JSONMember&) = default;
};

}  // namespace nv
