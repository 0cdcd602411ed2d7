// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/plugins/PluginShortcutConflict.h"

#include <algorithm>

#include "Editor/plugins/InstalledPlugin.h"
#include "Editor/plugins/PluginContributions.h"

namespace nv {

namespace {

using Shortcut = PluginContributions::Shortcut;
using Modifier = Shortcut::Modifier;

// Decides which plugin shortcuts have to be refused. Enabled plugins are walked in a fixed order;
// each shortcut is tested first against the table of built-in combinations, then against those
// already claimed, and the first plugin to ask for a free one keeps it. Only refusals go into the
// result, so a plugin that is absent from it got its shortcut, asked for none or is disabled.
struct BuiltInKeys {
  std::vector<Modifier> modifiers;  // in the order shortcuts store them
  QString keys;                     // one character per key
};

// The editor's own shortcuts that plugins may otherwise ask for.
const std::vector<BuiltInKeys>& builtInShortcuts() {
  static const std::vector<BuiltInKeys> table{
      {{Modifier::command, Modifier::option}, QStringLiteral("bcfhiklmnorstvw")},
      {{Modifier::command, Modifier::option, Modifier::shift}, QStringLiteral("stv")},
      {{Modifier::command, Modifier::control}, QStringLiteral("fs")},
  };
  return table;
}

bool isBuiltIn(const Shortcut& shortcut) {
  return std::any_of(builtInShortcuts().begin(), builtInShortcuts().end(), [&](const BuiltInKeys& entry) {
    // Modifiers compare as ordered lists, so a row matches only when both sides name them in the
    // same order. The size test has to precede contains(), which looks for a substring: without it
    // an empty key, or "bc" against the first row, would count as built in.
    return entry.modifiers == shortcut.modifiers() && shortcut.key().size() == 1 && entry.keys.contains(shortcut.key());
  });
}

}  // namespace

std::map<QString, PluginShortcutConflict> PluginShortcutConflict::resolve(
    const std::vector<InstalledPlugin>& installedPlugins) {
  // Pointers into the caller's vector are sorted, which leaves its order alone and copies no
  // manifest.
  std::vector<const InstalledPlugin*> sorted;
  sorted.reserve(installedPlugins.size());
  for (const InstalledPlugin& plugin : installedPlugins) sorted.push_back(&plugin);
  // Name order, as the Plugins menu shows them; equal names fall back to the
  // id so that the outcome never depends on the install order.
  std::stable_sort(sorted.begin(), sorted.end(), [](const InstalledPlugin* a, const InstalledPlugin* b) {
    const int byName = QString::compare(a->manifest.name(), b->manifest.name(), Qt::CaseInsensitive);
    if (byName != 0) return byName < 0;
    const int byCase = QString::compare(a->manifest.name(), b->manifest.name(), Qt::CaseSensitive);
    if (byCase != 0) return byCase < 0;
    return a->manifest.id() < b->manifest.id();
  });

  std::vector<std::pair<Shortcut, QString>> claimed;
  std::map<QString, PluginShortcutConflict> result;
  for (const InstalledPlugin* installed : sorted) {
    const auto& contributions = installed->manifest.contributions();
    if (!installed->enabled || !contributions || !contributions->shortcut()) continue;
    const Shortcut& shortcut = *contributions->shortcut();
    const QString& id = installed->manifest.id();
    if (isBuiltIn(shortcut)) {
      result.insert_or_assign(id, builtIn());
      continue;
    }
    // If A, B and C, in that order, want the same free shortcut, A claims it and both B and C are
    // reported against A, since a refused plugin adds no claim.
    const auto claim = std::find_if(claimed.begin(), claimed.end(), [&](const auto& c) { return c.first == shortcut; });
    if (claim != claimed.end()) {
      result.insert_or_assign(id, plugin(claim->second));
    } else {
      claimed.emplace_back(shortcut, id);
    }
  }
  return result;
}

}  // namespace nv
