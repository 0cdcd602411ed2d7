// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One converted directive argument: a string, a number, a length with its
// unit, a boolean or a keyword.
#include <QString>
#include <optional>
#include <utility>

#include "MarkdownEngine/syntax/directives/DirectiveUnit.h"

namespace nv {

class DirectiveValue {
 public:
  enum class Tag { string, number, length, boolean, keyword };

  static DirectiveValue string(QString text) { return DirectiveValue(Tag::string, std::move(text), 0, {}, false); }
  static DirectiveValue number(double value) { return DirectiveValue(Tag::number, {}, value, {}, false); }
  static DirectiveValue length(double value, DirectiveUnit unit) {
    return DirectiveValue(Tag::length, {}, value, unit, false);
  }
  static DirectiveValue boolean(bool flag) { return DirectiveValue(Tag::boolean, {}, 0, {}, flag); }
  static DirectiveValue keyword(QString word) { return DirectiveValue(Tag::keyword, std::move(word), 0, {}, false); }

  Tag tag() const { return tag_; }
  // Payloads; each is meaningful only for its cases (text: string and
  // keyword; value: number and length; unit: length; flag: boolean).
  const QString& text() const { return text_; }
  double value() const { return value_; }
  DirectiveUnit unit() const { return unit_; }
  bool flag() const { return flag_; }

  // The text of a string or keyword.
  std::optional<QString> asString() const;
  // A number, or a length's number without its unit.
  std::optional<double> asDouble() const;
  std::optional<bool> asBool() const;
  // A number or a length in points (or without unit) as is; em as a
  // multiple and percent as hundredths of `reference`; nothing otherwise.
  std::optional<double> resolvedLength(double reference) const;

  // Same case and equal payloads; a string never equals a keyword.
  friend bool operator==(const DirectiveValue& a, const DirectiveValue& b);

 private:
  DirectiveValue(Tag tag, QString text, double value, DirectiveUnit unit, bool flag)
      : tag_(tag), text_(std::move(text)), value_(value), unit_(unit), flag_(flag) {}

  Tag tag_;
  QString text_;
  double value_;
  DirectiveUnit unit_;
  bool flag_;
};

}  // namespace nv
