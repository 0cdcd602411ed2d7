// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/runtime/Localization.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>
#include <memory>

namespace nv::platform::Localization {

namespace {

QString& forced() {
  static QString code;
  return code;
}

std::unique_ptr<QTranslator>& installed() {
  static std::unique_ptr<QTranslator> translator;
  return translator;
}

// English's own plural forms ("1 result", "2 results") for the texts that
// count, installed once under every language: a translation installed later
// answers first, and English answers whatever it leaves.
void installEnglishPlurals() {
  static std::unique_ptr<QTranslator> plurals;
  if (plurals) return;
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(QStringLiteral(":/i18n/norvel_en.qm")) ||
      !QCoreApplication::installTranslator(translator.get()))
    return;
  plurals = std::move(translator);
}

// The translation file of a language code, or none.
QString translationFor(const QString& code) {
  if (code.startsWith(u"ja")) return QStringLiteral(":/i18n/norvel_ja.qm");
  if (code == u"zh" || code == u"zh_CN" || code.startsWith(u"zh-Hans") || code.startsWith(u"zh_Hans") ||
      code == u"zh-CN") {
    return QStringLiteral(":/i18n/norvel_zh_CN.qm");
  }
  return {};
}

}  // namespace

bool setLanguage(const QString& code) {
  installEnglishPlurals();
  if (auto& current = installed()) {
    QCoreApplication::removeTranslator(current.get());
    current.reset();
  }
  const QString file = translationFor(code);
  if (file.isEmpty()) return false;
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(file) || !QCoreApplication::installTranslator(translator.get())) return false;
  installed() = std::move(translator);
  return true;
}

QStringList preferredLanguages() {
  QStringList languages = QLocale::system().uiLanguages();
  if (!forced().isEmpty()) languages.prepend(forced());
  return languages;
}

void setForcedLanguage(const QString& code) { forced() = code; }

}  // namespace nv::platform::Localization
