// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One installed plugin in the plugin manager: its title (the official name
// of an approved official plugin, else its manifest name), "Official",
// version and id, what it works on, its form, what else it may read and why
// its shortcut was refused; a switch that turns it on or off and a button
// that uninstalls it, both through the shared plugin controller. A package
// that takes an official plugin's id without its approved content shows
// "Reinstall this official plugin." and only the uninstall button. Names,
// versions and ids are shown as plain text. Main thread only.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

#include "Editor/plugins/InstalledPlugin.h"
#include "Editor/plugins/PluginShortcutConflict.h"

class QAbstractButton;
class QLabel;

namespace nv {

class CurrentTheme;

// "Shortcut Ctrl+Alt+K is assigned to <name>." with the keeper's name from
// `names` (plugin id → manifest name; the id itself when it has none), or
// "Shortcut Ctrl+Alt+K is reserved by Norvel."; the keys as this desktop
// writes them.
QString shortcutConflictText(const PluginContributions::Shortcut& shortcut, const PluginShortcutConflict& conflict,
                             const QHash<QString, QString>& names);

class PluginManagerRow : public QWidget {
 public:
  // `conflict`: the refusal of the plugin's shortcut, if any; `theme` gives
  // the colours and outlives the row.
  PluginManagerRow(InstalledPlugin plugin, std::optional<PluginShortcutConflict> conflict,
                   const QHash<QString, QString>& names, CurrentTheme& theme, QWidget* parent = nullptr);

  const InstalledPlugin& plugin() const { return plugin_; }
  // The title, "Official" and the detail lines, in the order shown.
  QStringList texts() const;
  // Null for a look-alike of an official plugin.
  QAbstractButton* enableSwitch() const { return switch_; }
  QAbstractButton* uninstallButton() const { return uninstall_; }

 private:
  QLabel* addText(const QString& text, bool secondary);
  QLabel* addLine(const QString& text);

  InstalledPlugin plugin_;
  CurrentTheme& theme_;
  QList<QLabel*> texts_;
  QAbstractButton* switch_ = nullptr;
  QAbstractButton* uninstall_ = nullptr;
};

}  // namespace nv
