// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The small static form a plugin command may declare: at most 16 text,
// dropdown and toggle fields whose values reach the plugin as parameters.
// Every form that exists obeys the form rules, including defaults that pass
// the form's own parameter check.
#include <QString>
#include <utility>
#include <variant>
#include <vector>

#include "Editor/plugins/JSONDecoder.h"
#include "Editor/plugins/JSONValue.h"
#include "Editor/plugins/PluginParameters.h"

namespace nv {

// One choice of a dropdown; checked as part of its form.
struct PluginFormOption {
  QString value;  // a form id: the parameter value when chosen
  QString label;

  JSONValue toJSON() const;
  static PluginFormOption decode(const JSONDecoder& decoder);
  friend bool operator==(const PluginFormOption&, const PluginFormOption&) = default;
};

struct PluginFormField {
  struct Text {
    QString id;
    QString label;
    QString default_;
    qint64 maxLength = 1;  // UTF-16 units
    friend bool operator==(const Text&, const Text&) = default;
  };
  struct Dropdown {
    QString id;
    QString label;
    QString default_;  // the value of one option
    std::vector<PluginFormOption> options;
    friend bool operator==(const Dropdown&, const Dropdown&) = default;
  };
  struct Toggle {
    QString id;
    QString label;
    bool default_ = false;
    friend bool operator==(const Toggle&, const Toggle&) = default;
  };

  std::variant<Text, Dropdown, Toggle> kind;

  const QString& id() const;
  const QString& label() const;

  // {"kind", "id", "label", "default"} and "maxLength" or "options".
  JSONValue toJSON() const;
  // "kind" first: "invalid-form", "Unknown form field kind." at the field's
  // pointer for any other than the three.
  static PluginFormField decode(const JSONDecoder& decoder);
  friend bool operator==(const PluginFormField&, const PluginFormField&) = default;
};

class PluginForm {
 public:
  // A form of schema 1 with the fields in display order; throws
  // "invalid-form" (path "") for a broken field rule, or the error of
  // validate() for defaults that break their field.
  static PluginForm make(std::vector<PluginFormField> fields);

  int schema() const { return 1; }
  const std::vector<PluginFormField>& fields() const { return fields_; }

  // Every field's id mapped to its default.
  PluginParameters defaults() const;
  // Exactly the field ids, each with a value its field accepts, within the
  // parameter size limit; throws "invalid-params" or "input-limit".
  void validate(const PluginParameters& parameters) const;

  // {"schema": 1, "fields": [...]}.
  JSONValue toJSON() const;
  static PluginForm decode(const JSONDecoder& decoder);

  friend bool operator==(const PluginForm&, const PluginForm&) = default;

 private:
  explicit PluginForm(std::vector<PluginFormField> fields) : fields_(std::move(fields)) {}
  std::vector<PluginFormField> fields_;
};

}  // namespace nv
