// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The plugin runner's JSON: an RFC 8259 reader of strictly valid UTF-8 into a
// small tree, and a compact writer. Members keep their order, numbers keep
// their text, a repeated key or a lone surrogate is refused, and nesting stops
// at 512 without native recursion. Qt-free, so both ends of the runner
// protocol can link it; plain values, callable from any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nv::runner {

inline constexpr int maxJsonDepth = 512;

struct JsonValue {
  enum class Kind { null, boolean, number, string, array, object };

  Kind kind = Kind::null;
  bool boolean = false;
  std::string text;  // a number's literal, or a string's UTF-8
  std::vector<JsonValue> items;
  std::vector<std::pair<std::string, JsonValue>> members;

  static JsonValue makeString(std::string utf8);
  static JsonValue makeInteger(std::int64_t value);
  static JsonValue makeObject() { return JsonValue{Kind::object, false, {}, {}, {}}; }

  bool isString() const { return kind == Kind::string; }
  bool isObject() const { return kind == Kind::object; }
  // The member named `key` of an object, or null.
  const JsonValue* member(std::string_view key) const;
  // A number written as an integer (no fraction, no exponent) that fits 64 bits.
  std::optional<std::int64_t> integer() const;
  // Appends a member to an object, keeping insertion order.
  JsonValue& add(std::string key, JsonValue value);

  bool operator==(const JsonValue&) const = default;
};

// The document in `bytes`, or nullopt when it is not one well-formed JSON
// value (refusals listed above); `error` then says why.
std::optional<JsonValue> readRunnerJson(std::string_view bytes, std::string* error = nullptr);

// Compact text: members in order; strings escape `"`, `\`, `/`, the short
// control escapes and other characters below U+0020 as \u00xx, the rest as is.
std::string writeRunnerJson(const JsonValue& value);
void appendJsonString(std::string& out, std::string_view utf8);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isRunnerUtf8(std::string_view bytes);

}  // namespace nv::runner
