// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/workspace/AppRename.h"

#include "Editor/workspace/WelcomeDocuments.h"
#include "Platform/files/FileManager.h"
#include "Platform/files/UserDefaults.h"

namespace nv {

// Brings over settings, then themes, then the documents folder, testing the destination before a
// setting or theme is copied or the folder is moved. The results of the theme copies are not used,
// so one failed copy does not hold up the rest.
void AppRename::run(platform::UserDefaults& into) const {
  for (auto it = oldSettings.cbegin(); it != oldSettings.cend(); ++it) {
    if (!into.contains(it.key())) into.set(it.value(), it.key());
  }

  platform::FileManager& manager = platform::FileManager::defaultManager();
  const QString oldThemes = applicationSupport + u'/' + oldName + QStringLiteral("/Themes");
  const QString newThemes = applicationSupport + u'/' + newName + QStringLiteral("/Themes");
  if (const auto entries = manager.contentsOfDirectory(oldThemes)) {
    manager.createDirectory(newThemes, true);
    for (const auto& entry : entries.value()) {
      if (entry.name == u"README.md") continue;
      const QString target = newThemes + u'/' + entry.name;
      if (manager.itemExists(target)) continue;
      manager.copyItem(entry.path, target);
    }
  }

  // With a default folder among the old settings, the loop at the top has already dealt with the
  // choice, so the documents folder stays where it is.
  if (oldSettings.contains(defaultFolderKey)) return;
  const QString oldDocuments = documents + u'/' + oldName;
  const QString newDocuments = documents + u'/' + newName;
  if (!manager.itemExists(oldDocuments)) return;
  // When the new folder exists or the move fails, the documents stay put and the setting points at
  // them.
  if (manager.itemExists(newDocuments) || !manager.moveItem(oldDocuments, newDocuments)) {
    into.set(oldDocuments, defaultFolderKey);
    return;
  }
  WelcomeDocuments::rename(newDocuments, oldName, newName);
}

}  // namespace nv
