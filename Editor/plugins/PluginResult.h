// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a plugin run answers: a new text, edits, an error of its own, a host
// request, workspace writes, a tool view, or nothing to do. Decoding reads
// "kind" first, then exactly that kind's members.
#include <QString>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "Editor/plugins/JSONDecoder.h"
#include "Editor/plugins/JSONValue.h"
#include "Editor/plugins/PluginEdit.h"
#include "Editor/plugins/PluginHostRequest.h"
#include "Editor/plugins/PluginToolView.h"
#include "Editor/plugins/PluginWorkspaceWrite.h"

namespace nv {

struct PluginResult {
  struct Text {
    QString text;
    friend bool operator==(const Text&, const Text&) = default;
  };
  struct Edits {
    std::vector<PluginEdit> edits;
    friend bool operator==(const Edits&, const Edits&) = default;
  };
  // The only code an author may give is "unsupported-input"; the message is
  // at most 256 scalars and loses its control and format characters.
  struct Error {
    QString code;
    QString message;
    // Checks both rules ("invalid-result", "invalid-text") and cleans the
    // message.
    static Error make(const QString& code, const QString& message);
    friend bool operator==(const Error&, const Error&) = default;
  };
  struct Request {
    PluginHostRequest request;
    friend bool operator==(const Request&, const Request&) = default;
  };
  struct WorkspaceWrites {
    std::vector<PluginWorkspaceWrite> writes;
    friend bool operator==(const WorkspaceWrites&, const WorkspaceWrites&) = default;
  };
  struct View {
    PluginToolView view;
    friend bool operator==(const View&, const View&) = default;
  };
  struct Noop {
    friend bool operator==(const Noop&, const Noop&) = default;
  };
  using Value = std::variant<Text, Edits, Error, Request, WorkspaceWrites, View, Noop>;

  static constexpr qsizetype authorMessageScalars = 256;

  Value value;

  // Every case is a result.
  template <typename Case>
  requires(!std::is_same_v<std::remove_cvref_t<Case>, PluginResult> && std::is_constructible_v<Value, Case&&>)
      PluginResult(Case&& result)
      : value(std::forward<Case>(result)) {}

  template <typename Case>
  const Case* as() const {
    return std::get_if<Case>(&value);
  }

  JSONValue toJSON() const;
  // An unknown kind is "invalid-result", "Unknown result kind." at "".
  static PluginResult decode(const JSONDecoder& decoder);

  friend bool operator==(const PluginResult&, const PluginResult&) = default;
};

}  // namespace nv
