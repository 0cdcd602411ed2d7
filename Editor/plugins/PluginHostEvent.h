// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Why a run that the user's command did not start was started. Built through
// make() or read from JSON, both ending in the same checks; a broken rule
// throws "invalid-event", "Invalid plugin event." at "".
#include <QLatin1StringView>
#include <QString>
#include <optional>
#include <utility>

#include "Editor/plugins/JSONDecoder.h"
#include "Editor/plugins/JSONValue.h"
#include "Editor/plugins/RawValues.h"

namespace nv {

class PluginHostEvent {
 public:
  enum class Kind { documentOpen, documentChange, workspaceChange, timer, viewAction, renderBlock };

  // True for viewAction (the tool-view action used) and renderBlock (the
  // fenced block language rendered): the kinds that carry an action.
  static bool hasAction(Kind kind) { return kind == Kind::viewAction || kind == Kind::renderBlock; }

  // An action, a message id, exactly when the kind has one.
  static PluginHostEvent make(Kind kind, std::optional<QString> action = std::nullopt);

  Kind kind() const { return kind_; }
  const std::optional<QString>& action() const { return action_; }

  JSONValue toJSON() const;
  static PluginHostEvent decode(const JSONDecoder& decoder);

  friend bool operator==(const PluginHostEvent&, const PluginHostEvent&) = default;

 private:
  PluginHostEvent() = default;
  Kind kind_ = Kind::documentOpen;
  std::optional<QString> action_;
};

template <>
struct RawValues<PluginHostEvent::Kind> {
  using K = PluginHostEvent::Kind;
  static constexpr std::pair<K, QLatin1StringView> cases[] = {
      {K::documentOpen, QLatin1StringView("document.open")},
      {K::documentChange, QLatin1StringView("document.change")},
      {K::workspaceChange, QLatin1StringView("workspace.change")},
      {K::timer, QLatin1StringView("timer")},
      {K::viewAction, QLatin1StringView("view.action")},
      {K::renderBlock, QLatin1StringView("render.block")},
  };
};

}  // namespace nv
