// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the user applies the read-only text a form command returned: insert it,
// or replace the whole captured scope with it. It has no JSON form.
#include <QLatin1StringView>
#include <utility>

#include "Editor/plugins/RawValues.h"

namespace nv {

enum class PluginTextAction { insert, replace };

template <>
struct RawValues<PluginTextAction> {
  static constexpr std::pair<PluginTextAction, QLatin1StringView> cases[] = {
      {PluginTextAction::insert, QLatin1StringView("insert")},
      {PluginTextAction::replace, QLatin1StringView("replace")},
  };
};

}  // namespace nv
