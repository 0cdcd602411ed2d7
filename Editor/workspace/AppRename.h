// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Carries the earlier product's settings, user themes and documents folder
// over to this product once: settings not yet set are copied, themes are
// copied where no file of that name exists, and the documents folder is
// moved to this product's name or kept where it is as the default folder.
// Never fails; nothing is ever overwritten or lost.
#include <QString>
#include <QVariantMap>

namespace nv::platform {
class UserDefaults;
}

namespace nv {

struct AppRename {
  QString oldName;
  QString newName;
  QVariantMap oldSettings;
  QString applicationSupport;  // the user's data folder
  QString documents;           // the user's documents folder
  QString defaultFolderKey;

  void run(platform::UserDefaults& into) const;
};

}  // namespace nv
