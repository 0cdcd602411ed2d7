// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The default folder: the workspace shown when nothing else is open. Knows
// where it is (a folder the user chose, else the application's folder in
// Documents), seeds it with the welcome documents on the very first run,
// lets the user retry or pick another folder when that setup fails, and
// offers the folder chooser of the settings.
//
// Settings: "defaultFolderPath" (text) and "defaultFolderSeeded" (Boolean)
// in the standard store; a test hands in a store of its own. Dialogs go
// through platform::Dialogs. Main thread only.
#include <QString>
#include <QStringList>
#include <optional>

#include "Platform/files/UserDefaults.h"

namespace nv::DefaultFolder {

enum class SetupError { missingWelcomeDocument };
// "Could not load the welcome document template."
QString localizedDescription(SetupError error);

// "defaultFolderPath", "defaultFolderSeeded".
QString pathKey();
QString seededKey();

// The product name built into the application; "Norvel" when none was.
QString appName();
// The application's folder in the user's Documents folder.
QString standardURL();
// The chosen folder while it names an existing directory (as stored), else
// standardURL().
QString url(const platform::UserDefaults& defaults = platform::UserDefaults::standard());

// True while openDefault() runs; a second call meanwhile does nothing.
bool& isOpening();

// Opens the default folder as a workspace window. The first run seeds it
// with the welcome documents and opens on the welcome document; when that
// fails the user may retry, choose another folder or give up (and the next
// call tries again).
void openDefault(platform::UserDefaults& defaults = platform::UserDefaults::standard());

// A panel that picks one folder, starting in `startingAt`; the pick with
// its links resolved, or nothing when cancelled.
std::optional<QString> choosePanel(const QString& startingAt);
// Picks a folder and stores it as the default folder; false when
// cancelled. Neither seeds nor opens it.
bool chooseAndStore(platform::UserDefaults& defaults = platform::UserDefaults::standard());

// The welcome documents' language for the user's interface languages, most
// preferred first: the first that is English ("en"), Japanese ("ja") or
// Simplified Chinese ("zh-Hans"); "en" when none is.
QString welcomeLanguage(const QStringList& uiLanguages);

}  // namespace nv::DefaultFolder
