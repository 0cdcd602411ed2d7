// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The launch move of the look settings that earlier versions kept in the
// standard suite into the appearance suite, where the theme and the
// typography live now. Keeps no flag: once the keys have left the standard
// suite it does nothing. Main thread only.
#include <QString>

namespace nv {

namespace platform {
class UserDefaults;
}

// "editorTheme", "editorFont", "editorLineWidth" and "editorLineSpacing" of
// the standard suite's domain `domainName` are copied, unchanged, into the
// appearance suite when it holds no value for them yet, and removed from the
// standard suite either way; then "editorFontSize" moves when it is a valid
// size (migrateEditorFontSize).
void migrateLookKeys(platform::UserDefaults& standard, const QString& domainName, platform::UserDefaults& appearance);

// migrateLookKeys over the standard suite, the application identifier's
// domain and the appearance suite; once per windowed launch, before any window.
void migrateLookSettings();

}  // namespace nv
