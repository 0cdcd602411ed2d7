// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/settings/AppLanguage.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QVariant>
#include <memory>

#include "Platform/files/StoredValues.h"
#include "Platform/files/UserDefaults.h"
#include "Platform/runtime/Localization.h"
#include "Platform/runtime/MainThread.h"

namespace nv {

namespace applanguage {

namespace {

// Turns the stored language choice into the language of this run and installs it. The functions in
// applanguage read, write and name the choice; current() looks at the settings at each call, while
// initial() looks once and keeps the answer in a static, so a later apply() changes the settings
// but not what initial() returns. applyLaunchLanguage() starts from initial(), settles on a
// language that has translations, then loads Qt's texts, the application's texts and the default
// locale, in that order.
std::optional<AppLanguage>& firstRead() {
  static std::optional<AppLanguage> language;
  return language;
}

// Qt's stock texts that our catalogues translate as well, in Qt's own
// contexts, mending Qt's catalogues: its Japanese one misspells the Backspace
// key's name in shortcut texts ("Meta+Ctrl+Backspae"). Ours are installed after
// Qt's, so they answer first.
[[maybe_unused]] constexpr const char* mendedQtTexts[] = {QT_TRANSLATE_NOOP("QShortcut", "Backspace")};

// Qt's own translation of its stock texts, once installed.
std::unique_ptr<QTranslator>& qtTranslator() {
  // Owns the installed translator, because installTranslator() keeps a bare pointer and does not
  // take ownership.
  static std::unique_ptr<QTranslator> translator;
  return translator;
}

// The file name of Qt's translation for a forced language.
QString qtBaseFile(AppLanguage language) {
  // English and system give an empty name, on which installQtBase() stops: Qt's source texts are
  // English already.
  switch (language) {
    case AppLanguage::chinese:
      return QStringLiteral("qtbase_zh_CN.qm");
    case AppLanguage::japanese:
      return QStringLiteral("qtbase_ja.qm");
    case AppLanguage::system:
    case AppLanguage::english:
      return {};
  }
  return {};
}

QLocale localeOf(AppLanguage language) {
  // The language changes but the territory stays the system's: Japanese forced on a system set to
  // Japan or to Germany asks for Japanese with that territory.
  const QLocale::Territory territory = QLocale::system().territory();
  switch (language) {
    case AppLanguage::chinese:
      return QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, territory);
    case AppLanguage::japanese:
      return QLocale(QLocale::Japanese, territory);
    case AppLanguage::system:
    case AppLanguage::english:
      break;
  }
  return QLocale(QLocale::English, territory);
}

void installQtBase(AppLanguage language) {
  const QString name = qtBaseFile(language);
  if (name.isEmpty()) return;
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (!QFileInfo::exists(folder + u'/' + name)) return;
  // Until the last line the new translator belongs to this function, so a failed load or install
  // frees it and leaves the earlier one in place.
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(name, folder) || !QCoreApplication::installTranslator(translator.get())) return;
  if (qtTranslator()) QCoreApplication::removeTranslator(qtTranslator().get());
  qtTranslator() = std::move(translator);
}

}  // namespace

QString key() { return QStringLiteral("AppleLanguages"); }

QString raw(AppLanguage language) {
  switch (language) {
    case AppLanguage::system:
      return QStringLiteral("system");
    case AppLanguage::english:
      return QStringLiteral("en");
    case AppLanguage::chinese:
      return QStringLiteral("zh-Hans");
    case AppLanguage::japanese:
      return QStringLiteral("ja");
  }
  return {};
}

// Compares with raw() itself, so the two directions cannot drift apart. The match is exact:
// "zh-Hans-CN" gives none here, though current() accepts it.
std::optional<AppLanguage> fromRaw(const QString& text) {
  for (AppLanguage language : allAppLanguages) {
    if (raw(language) == text) return language;
  }
  return std::nullopt;
}

QString menuTitle(AppLanguage language) {
  switch (language) {
    case AppLanguage::system:
      return QCoreApplication::translate("AppLanguage", "System");
    case AppLanguage::english:
      return QStringLiteral("English");
    case AppLanguage::chinese:
      return QStringLiteral("简体中文");
    case AppLanguage::japanese:
      return QStringLiteral("日本語");
  }
  return {};
}

// The prefix match lets a regional code count: "en-GB" is English and "zh-Hans-CN" Chinese, while
// "zh-Hant-TW" falls through to system.
AppLanguage current(const platform::UserDefaults* suite) {
  Q_ASSERT(platform::isMainThread());
  const platform::UserDefaults& defaults = suite ? *suite : platform::UserDefaults::standard();
  const std::optional<QStringList> stored = platform::storedStringArray(defaults, key());
  if (!stored || stored->isEmpty()) return AppLanguage::system;
  const QString& first = stored->first();
  for (AppLanguage language : {AppLanguage::english, AppLanguage::chinese, AppLanguage::japanese}) {
    if (first.startsWith(raw(language))) return language;
  }
  return AppLanguage::system;
}

void apply(AppLanguage language, platform::UserDefaults* suite) {
  Q_ASSERT(platform::isMainThread());
  platform::UserDefaults& defaults = suite ? *suite : platform::UserDefaults::standard();
  if (language == AppLanguage::system) {
    defaults.remove(key());
  } else {
    // A list of one, the shape current() reads; it replaces whatever longer list was stored.
    defaults.set(QStringList{raw(language)}, key());
  }
}

// The first call decides the answer, so it must come before any apply() for the result to be the
// launch language.
AppLanguage initial() {
  std::optional<AppLanguage>& read = firstRead();
  if (!read) read = current();
  return *read;
}

std::optional<AppLanguage> translatedLanguage(const QString& uiLanguage) {
  QString code = uiLanguage;
  // Both spellings are met: "zh_CN" becomes "zh-CN". The hyphen in the prefixes below keeps longer
  // codes that merely begin with "en" or "ja" from matching.
  code.replace(u'_', u'-');
  if (code == u"en" || code.startsWith(u"en-")) return AppLanguage::english;
  if (code == u"ja" || code.startsWith(u"ja-")) return AppLanguage::japanese;
  // Simplified Chinese only: "zh" alone also stands for the traditional script.
  if (code.startsWith(u"zh-Hans") || code == u"zh-CN" || code == u"zh-SG") return AppLanguage::chinese;
  return std::nullopt;
}

}  // namespace applanguage

void applyLaunchLanguage() {
  Q_ASSERT(platform::isMainThread());
  using namespace applanguage;
  const AppLanguage forced = initial();
  AppLanguage language = forced;
  if (forced == AppLanguage::system) {
    // The list is in the user's order of preference, so "de-DE" followed by "ja-JP" gives
    // Japanese.
    for (const QString& code : QLocale::system().uiLanguages()) {
      if (const std::optional<AppLanguage> found = translatedLanguage(code)) {
        language = *found;
        break;
      }
    }
    // Still system means that no code matched. Returning here leaves Qt's texts and the default
    // locale as they were.
    if (language == AppLanguage::system) {
      // No translation for the system's languages: English texts, with their plural forms.
      platform::Localization::setLanguage(raw(AppLanguage::english));
      return;
    }
  } else {
    platform::Localization::setForcedLanguage(raw(forced));
  }
  // Must run before setLanguage(), since the translator installed last is asked first.
  installQtBase(language);
  platform::Localization::setLanguage(raw(language));
  QLocale::setDefault(localeOf(language));
}

}  // namespace nv
