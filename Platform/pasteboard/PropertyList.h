// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A property list value (strings, data, arrays, dictionaries) and its binary
// form, "bplist00". Dictionaries keep their keys in the order given.
#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

namespace nv::platform {

struct PropertyList {
  enum class Kind { string, data, array, dictionary };

  Kind kind = Kind::string;
  QString string;
  QByteArray data;
  std::vector<PropertyList> array;
  std::vector<std::pair<QString, PropertyList>> dictionary;

  static PropertyList fromString(QString string);
  static PropertyList fromData(QByteArray data);
  static PropertyList fromArray(std::vector<PropertyList> array);
  static PropertyList fromDictionary(std::vector<std::pair<QString, PropertyList>> dictionary);

  // The value of `key` in a dictionary, or null.
  const PropertyList* value(const QString& key) const;

  friend bool operator==(const PropertyList&, const PropertyList&) = default;
};

namespace binarypropertylist {

// The binary property list (format version "00") of `root`. Strings of
// ASCII only are written as such, every other string as UTF-16 big-endian.
// Equal strings are written once and shared.
QByteArray write(const PropertyList& root);

}  // namespace binarypropertylist
}  // namespace nv::platform
