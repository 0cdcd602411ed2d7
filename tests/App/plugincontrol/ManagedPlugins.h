// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Installed plugins as the manager and the Plugins menu see them, made in
// memory: script plugins with a shortcut, and official ones whose content
// hash the approval table of the test knows.
#include <QString>
#include <vector>

#include "App/plugincontrol/OfficialPlugin.h"
#include "Editor/plugins/InstalledPlugin.h"

namespace nv::testing {

using ShortcutModifier = PluginContributions::Shortcut::Modifier;

// The content hash every approved official plugin of these tests has.
inline QString approvedHash() { return QString(64, u'7'); }

inline InstalledPlugin managedPlugin(PluginManifest::Declaration declaration, bool enabled = true,
                                     QString contentHash = QString(64, u'a')) {
  return {PluginManifest::make(std::move(declaration)), QUuid::createUuid(), enabled, std::move(contentHash), {}};
}

// An API 4 plugin whose only contribution is the shortcut `key` with `modifiers`.
inline InstalledPlugin shortcutPlugin(const QString& id, const QString& name, const QString& key,
                                      std::vector<ShortcutModifier> modifiers, bool enabled = true) {
  return managedPlugin(
      {.id = id,
       .version = QStringLiteral("1.0.0"),
       .name = name,
       .ui = PluginForm::make({}),
       .permissions = std::vector{PluginManifest::Permission::editor},
       .api = 4,
       .contributions = PluginContributions::make(PluginContributions::Shortcut::make(key, std::move(modifiers)))},
      enabled);
}

// An official plugin's manifest at format and API 2; approved when its
// hash is approvedHash() and the table holds it (approveOfficialPlugins).
inline InstalledPlugin officialPlugin(const QString& id, const QString& version, const QString& contentHash) {
  return managedPlugin(
      {.id = id, .version = version, .name = QStringLiteral("Look-alike"), .ui = PluginForm::make({}), .api = 2}, true,
      contentHash);
}

inline void approveOfficialPlugins() {
  OfficialPlugin::setApprovedReleasesForTesting(std::vector<OfficialPlugin::Release>{
      {OfficialPlugin::Kind::markdownCheck, QStringLiteral("1.1.0"), approvedHash()},
      {OfficialPlugin::Kind::quickTemplates, QStringLiteral("1.0.0"), approvedHash()},
      {OfficialPlugin::Kind::chineseTypography, QStringLiteral("1.0.0"), approvedHash()},
  });
}

}  // namespace nv::testing
