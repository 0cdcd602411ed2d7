// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The values a form command is run with: field id to a string or a Boolean.
#include <QMap>
#include <QString>
#include <optional>
#include <utility>
#include <variant>

#include "Editor/plugins/JSONDecoder.h"
#include "Editor/plugins/JSONValue.h"

namespace nv {

class PluginParameterValue {
 public:
  static PluginParameterValue string(QString value) { return PluginParameterValue(std::move(value)); }
  static PluginParameterValue boolean(bool value) { return PluginParameterValue(value); }

  // The payload of the matching case, or nothing.
  const QString* asString() const { return std::get_if<QString>(&value_); }
  std::optional<bool> asBool() const;

  // A bare JSON string or true/false; anything else read fails with
  // "invalid-params" at the value's pointer.
  JSONValue toJSON() const;
  static PluginParameterValue decode(const JSONDecoder& decoder);

  friend bool operator==(const PluginParameterValue&, const PluginParameterValue&) = default;

 private:
  explicit PluginParameterValue(std::variant<QString, bool> value) : value_(std::move(value)) {}
  std::variant<QString, bool> value_;
};

// Without order; kept sorted by key so that equal parameters encode equally.
using PluginParameters = QMap<QString, PluginParameterValue>;

// The parameters as one JSON object.
JSONValue parametersToJSON(const PluginParameters& parameters);
// An object of parameter values (its keys are not checked here).
PluginParameters decodeParameters(const JSONDecoder& decoder);

// Throws "input-limit" when the keys and string values add up to more than
// 64 KiB of UTF-8, or their compact JSON encoding does.
void checkParameterSize(const PluginParameters& parameters);

}  // namespace nv
