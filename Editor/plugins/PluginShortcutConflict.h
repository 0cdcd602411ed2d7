// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which plugin shortcuts cannot be granted: those that would shadow one of
// the editor's own, and those an enabled plugin whose name sorts earlier has
// already claimed. The same set of plugins always gives the same answer,
// whatever order they were installed in.
#include <QString>
#include <map>
#include <utility>
#include <vector>

namespace nv {

struct InstalledPlugin;

class PluginShortcutConflict {
 public:
  enum class Kind { plugin, builtIn };

  // The plugin that keeps the shortcut.
  static PluginShortcutConflict plugin(QString id) { return PluginShortcutConflict(Kind::plugin, std::move(id)); }
  // The shortcut is one of the editor's own.
  static PluginShortcutConflict builtIn() { return PluginShortcutConflict(Kind::builtIn, {}); }

  Kind kind() const { return kind_; }
  // The id of the plugin that keeps the shortcut; empty for builtIn.
  const QString& pluginId() const { return pluginId_; }

  // Plugin id → conflict, for the plugins whose shortcut cannot be granted
  // only. Plugins are taken in name order (case-insensitive, then exact, then
  // by id, so equal names still give one answer); disabled ones and
  // those without a shortcut are passed over, and one that hits a built-in
  // shortcut claims nothing.
  static std::map<QString, PluginShortcutConflict> resolve(const std::vector<InstalledPlugin>& installedPlugins);

  friend bool operator==(const PluginShortcutConflict&, const PluginShortcutConflict&) = default;

 private:
  PluginShortcutConflict(Kind kind, QString id) : kind_(kind), pluginId_(std::move(id)) {}
  Kind kind_;
  QString pluginId_;
};

}  // namespace nv
