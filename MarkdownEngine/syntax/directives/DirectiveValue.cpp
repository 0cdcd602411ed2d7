// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/syntax/directives/DirectiveValue.h"

namespace nv {

// Reads a tagged value through accessors that check the tag first, so a payload the tag does not
// use comes back as nothing rather than as its filler. Equality follows the same rule and compares
// just the payloads that belong to the tag.
std::optional<QString> DirectiveValue::asString() const {
  if (tag_ == Tag::string || tag_ == Tag::keyword) return text_;
  return std::nullopt;
}

std::optional<double> DirectiveValue::asDouble() const {
  if (tag_ == Tag::number || tag_ == Tag::length) return value_;
  return std::nullopt;
}

std::optional<bool> DirectiveValue::asBool() const {
  if (tag_ == Tag::boolean) return flag_;
  return std::nullopt;
}

// With a reference of 16, 1.5em gives 24 and 120% gives 19.2, while 12pt and the bare number 12
// both give 12.
std::optional<double> DirectiveValue::resolvedLength(double reference) const {
  if (tag_ == Tag::number) return value_;
  if (tag_ != Tag::length) return std::nullopt;
  switch (unit_) {
    case DirectiveUnit::none:
    case DirectiveUnit::point:
      return value_;
    case DirectiveUnit::em:
      return value_ * reference;
    case DirectiveUnit::percent:
      return value_ * reference / 100;
  }
  return std::nullopt;
}

bool operator==(const DirectiveValue& a, const DirectiveValue& b) {
  if (a.tag_ != b.tag_) return false;
  switch (a.tag_) {
    case DirectiveValue::Tag::string:
    case DirectiveValue::Tag::keyword:
      return a.text_ == b.text_;
    case DirectiveValue::Tag::number:
      return a.value_ == b.value_;
    case DirectiveValue::Tag::length:
      // Units are compared without conversion, so 1em and 100% differ although they resolve alike.
      return a.value_ == b.value_ && a.unit_ == b.unit_;
    case DirectiveValue::Tag::boolean:
      return a.flag_ == b.flag_;
  }
  return false;
}

}  // namespace nv
