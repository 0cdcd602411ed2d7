// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/settings/LookMigration.h"

#include <QStringList>

#include "App/editorwindow/SettingsVocabulary.h"
#include "App/look/AppearanceSuite.h"
#include "App/look/TypographyKeys.h"
#include "Platform/files/UserDefaults.h"
#include "Platform/runtime/ApplicationIdentifier.h"
#include "Platform/runtime/MainThread.h"

namespace nv {

// Moves the look settings from one domain of the standard suite into the appearance suite, key by
// key, then hands the font size to migrateEditorFontSize. migrateLookSettings runs it on the real
// suites. Each key is looked up in the named domain's own map, so a key absent there is left
// alone, and a second run finds nothing to move.
void migrateLookKeys(platform::UserDefaults& standard, const QString& domainName, platform::UserDefaults& appearance) {
  Q_ASSERT(platform::isMainThread());
  namespace keys = settingskeys;
  static const QStringList movedKeys{keys::editorTheme().key(), keys::editorFont().key(), keys::editorLineWidth().key(),
                                     keys::editorLineSpacing().key()};
  for (const QString& key : movedKeys) {
    // Read afresh for each key: the removals below change the domain.
    const std::optional<QVariantMap> domain = standard.persistentDomain(domainName);
    // A missing domain skips the key rather than returning, so the font size step below still
    // runs.
    if (!domain) continue;
    const auto found = domain->constFind(key);
    if (found == domain->cend()) continue;
    // A value already in the appearance suite wins over the old one. The copy comes before the
    // removal, so the setting is in at least one suite at every moment.
    if (!appearance.contains(key)) appearance.set(*found, key);
    standard.remove(key);
  }
  migrateEditorFontSize(standard, domainName, appearance);
}

void migrateLookSettings() {
  migrateLookKeys(platform::UserDefaults::standard(), platform::applicationIdentifier(), appearanceSuite());
}

}  // namespace nv
