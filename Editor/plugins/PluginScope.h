// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a plugin receives of the document: the selected text only, or all of
// it. Carried by manifests and snapshots.
#include <QLatin1StringView>
#include <utility>

#include "Editor/plugins/RawValues.h"

namespace nv {

enum class PluginScope { selection, document };

template <>
struct RawValues<PluginScope> {
  static constexpr std::pair<PluginScope, QLatin1StringView> cases[] = {
      {PluginScope::selection, QLatin1StringView("selection")},
      {PluginScope::document, QLatin1StringView("document")},
  };
};

}  // namespace nv
