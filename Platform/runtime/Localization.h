// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The language of the texts the library shows. Texts are looked up when they
// are read, so a change shows in the next value. English texts are the keys
// and the fallback; translations ship for Simplified Chinese and Japanese.
// Main thread only.
#include <QString>
#include <QStringList>

namespace nv::platform::Localization {

// Installs the translations for `code` ("ja", "ja-JP", "zh-Hans", "zh_CN",
// "zh"…), or removes them for English and for a language without any.
// English's plural forms of counted texts are installed at the first call and
// stay, so the English fallback reads "1 result" as well. Answers whether a
// translation other than English is installed now.
bool setLanguage(const QString& code);

// The interface languages, most preferred first: the language the user
// forced (setForcedLanguage), then the system's.
QStringList preferredLanguages();
// The language the application was told to run in; empty for the system's.
void setForcedLanguage(const QString& code);

}  // namespace nv::platform::Localization
