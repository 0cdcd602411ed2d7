// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/settings/UpdateCommands.h"

#include <QCoreApplication>

#include "App/shell/AppUpdates.h"

namespace nv {

// Offers the update check in the Help menu: the constructor settles where the updater comes from,
// and each build() asks that source and adds the item only when the updater exists and is
// available.
UpdateCommands::UpdateCommands(Source updates) : updates_(std::move(updates)) {
  if (!updates_) updates_ = [] { return AppUpdates::exists() ? &AppUpdates::shared() : nullptr; };
}

void UpdateCommands::build(platform::CommandItems& items) {
  AppUpdates* updates = updates_();
  if (!updates || !updates->available()) return;
  // The closures run later, so they hold a pointer that turns null when the updater is deleted.
  const QPointer<AppUpdates> held(updates);
  items.add(platform::CommandPlace::help, platform::CommandItem::action(
                                              QCoreApplication::translate("UpdateCommands", "Check for Updates…"), {},
                                              [held] { return held && held->canCheck(); },
                                              [held] {
                                                if (held) held->checkForUpdates();
                                              }));
}

}  // namespace nv
