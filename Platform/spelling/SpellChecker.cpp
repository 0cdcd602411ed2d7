// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/spelling/SpellChecker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QtDebug>

#include "Platform/files/FileWriting.h"
#include "Platform/runtime/ApplicationIdentifier.h"
#include "Platform/spelling/SpellingEngine.h"

namespace nv::platform {

namespace {

// Picks a Hunspell dictionary from a list of folders and keeps the user's personal words, leaving
// the checking itself to a shared SpellingEngine. Construction hands the personal words to the
// engine before a dictionary is loaded; the engine remembers them and adds them to whichever one
// comes later. chooseLanguage tries tags one by one through setLanguage, which matches them
// against availableLanguages and loads the files. learn and ignore both make the engine accept a
// word and then signal it, but only learn writes to disk. Tags are matched in underscore form, so
// "en-US" becomes "en_US".
QString dictionaryName(QString tag) { return tag.replace(u'-', u'_'); }

}  // namespace

SpellChecker& SpellChecker::shared() {
  // The checker is built once, on first use, and never deleted, so it stays valid while other
  // statics are torn down at exit.
  static SpellChecker* checker = [] {
    auto* made = new SpellChecker(systemDictionaryFolders(), defaultPersonalWordsPath());
    made->chooseLanguage(QLocale::system().uiLanguages());
    return made;
  }();
  return *checker;
}

QStringList SpellChecker::systemDictionaryFolders() {
  return {QStringLiteral("/usr/share/hunspell"), QStringLiteral("/usr/share/myspell/dicts")};
}

QString SpellChecker::defaultPersonalWordsPath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u'/' + applicationIdentifier() +
         QStringLiteral("/spelling/words");
}

SpellChecker::SpellChecker(QStringList dictionaryFolders, QString personalWordsPath, QObject* parent)
    : QObject(parent),
      folders_(std::move(dictionaryFolders)),
      personalPath_(std::move(personalWordsPath)),
      engine_(std::make_shared<SpellingEngine>()) {
  // Needs engine_ and personalPath_, which the initialisers above have already set.
  loadPersonalWords();
}

SpellChecker::~SpellChecker() = default;

QStringList SpellChecker::availableLanguages() const {
  QStringList languages;
  for (const QString& folder : folders_) {
    const QDir dir(folder);
    for (const QFileInfo& info : dir.entryInfoList({QStringLiteral("*.dic")}, QDir::Files | QDir::Readable)) {
      const QString name = info.completeBaseName();
      // A .dic without its .aff in the same folder is not offered, and a name found in several
      // folders is listed once.
      if (dir.exists(name + QStringLiteral(".aff")) && !languages.contains(name)) languages.append(name);
    }
  }
  languages.sort();
  return languages;
}

bool SpellChecker::setLanguage(const QString& tag) {
  const QString wanted = dictionaryName(tag);
  QString name;
  const QStringList languages = availableLanguages();
  if (languages.contains(wanted)) {
    name = wanted;
  } else if (!wanted.contains(u'_')) {
    // The underscore keeps "de" from matching a longer language code. The list is sorted, so "en"
    // with en_GB and en_US installed gives en_GB.
    for (const QString& language : languages) {
      if (language.startsWith(wanted + u'_')) {
        name = language;
        break;
      }
    }
  }
  if (name.isEmpty()) return false;
  for (const QString& folder : folders_) {
    const QDir dir(folder);
    if (!dir.exists(name + QStringLiteral(".dic"))) continue;
    // A pair that fails to load leaves the engine as it was, and the next folder's copy is tried.
    // language_ changes only after a load succeeds.
    if (!engine_->load(dir.filePath(name + QStringLiteral(".aff")), dir.filePath(name + QStringLiteral(".dic"))))
      continue;
    language_ = name;
    emit languageChanged();
    return true;
  }
  return false;
}

bool SpellChecker::chooseLanguage(const QStringList& preferred) {
  for (const QString& tag : preferred) {
    if (setLanguage(tag)) return true;
  }
  if (setLanguage(QStringLiteral("en_US"))) return true;
  qWarning(
      "Spelling is off: no Hunspell dictionary for %s or en_US in %s (install hunspell-en-us or another "
      "hunspell dictionary package)",
      qPrintable(preferred.join(u", ")), qPrintable(folders_.join(u", ")));
  return false;
}

bool SpellChecker::isAvailable() const { return engine_->isLoaded(); }

bool SpellChecker::check(const QString& word) const { return engine_->check(word); }

QStringList SpellChecker::suggestions(const QString& word, int limit) const {
  return engine_->suggestions(word, limit);
}

QList<Range> SpellChecker::misspelledRanges(QStringView text, const QList<Range>& excluded) const {
  return engine_->misspelledRanges(text, excluded);
}

bool SpellChecker::learn(const QString& word) {
  const QString composed = word.normalized(QString::NormalizationForm_C).trimmed();
  // The list holds one word per line, so a word with a line break inside would read back as
  // several.
  if (composed.isEmpty() || composed.contains(u'\n') || composed.contains(u'\r')) return false;
  // Accepted before the write, so the word counts as correct now even when saving fails; the
  // result tells only about the disk.
  engine_->accept(composed);
  bool written = true;
  if (!personal_.contains(composed)) {
    personal_.append(composed);
    QDir().mkpath(QFileInfo(personalPath_).path());
    // The whole list is rewritten each time. The closing newline yields an empty last line, which
    // loadPersonalWords skips.
    const auto result = writeAtomically(personalPath_, (personal_.join(u'\n') + u'\n').toUtf8());
    if (!result) {
      qWarning("Could not save the personal word list %s: %s", qPrintable(personalPath_),
               qPrintable(result.error().localizedDescription()));
      written = false;
    }
  }
  emit wordAccepted(composed);
  return written;
}

void SpellChecker::ignore(const QString& word) {
  engine_->accept(word);
  // The engine stores the composed form, so listeners are told that same form.
  emit wordAccepted(word.normalized(QString::NormalizationForm_C));
}

void SpellChecker::loadPersonalWords() {
  QFile file(personalPath_);
  // No file simply means no personal words yet.
  if (!file.open(QIODevice::ReadOnly)) return;
  for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
    // Trimming also drops the carriage return of a file with CRLF line ends.
    const QString word = line.trimmed();
    if (word.isEmpty() || personal_.contains(word)) continue;
    personal_.append(word);
    engine_->accept(word);
  }
}

}  // namespace nv::platform
