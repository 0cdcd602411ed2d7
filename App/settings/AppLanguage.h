// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The interface language: the system's, or forced to English, Simplified
// Chinese or Japanese. The choice is stored in the standard settings under
// "AppleLanguages" as a list of one language code and takes effect when the
// application starts (applyLaunchLanguage()), so the General page offers a
// relaunch after a change. Main thread only.
#include <QString>
#include <array>
#include <optional>

namespace nv {

namespace platform {
class UserDefaults;
}

enum class AppLanguage { system, english, chinese, japanese };

inline constexpr std::array<AppLanguage, 4> allAppLanguages{AppLanguage::system, AppLanguage::english,
                                                            AppLanguage::chinese, AppLanguage::japanese};

namespace applanguage {

// "AppleLanguages"
QString key();
// "system", "en", "zh-Hans", "ja".
QString raw(AppLanguage language);
// Exactly one of the four raw values; none for anything else.
std::optional<AppLanguage> fromRaw(const QString& raw);
// "System" translated; the three languages by their own names.
QString menuTitle(AppLanguage language);

// The forced language stored now: the first entry of the stored list
// matched by prefix against English, Chinese, Japanese in that order;
// system for no value, a value that is not a list of texts, an empty list or
// an entry that matches none. `suite` null: the standard settings.
AppLanguage current(const platform::UserDefaults* suite = nullptr);
// Stores `language`: system removes the key, any other stores its code.
void apply(AppLanguage language, platform::UserDefaults* suite = nullptr);
// current() at its first read in this run (the launch), kept after.
AppLanguage initial();

// The language a system interface language has translations in; none for
// a language without them.
std::optional<AppLanguage> translatedLanguage(const QString& uiLanguage);

}  // namespace applanguage

// Installs the launch language: the stored one, or for the system's choice
// the first of the system's interface languages that has translations. The
// application's texts, Qt's own (stock buttons) when its translation file is
// installed, and the default locale (with the system's territory) follow.
// Called once, right after the application object is made.
void applyLaunchLanguage();

}  // namespace nv
