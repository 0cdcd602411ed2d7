// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Spelling over Hunspell dictionaries (`<language>.aff` and `.dic` pairs in
// the dictionary folders). The language is a dictionary's name ("en_US");
// the process-wide checker takes the first of the user's interface languages
// that has a dictionary, else en_US. Without a usable dictionary the checker
// is unavailable: it says so once and accepts every word.
//
// Words are compared in the dictionary's own encoding; a word that encoding
// cannot hold is never checked (it counts as correct). Learned words go to
// the personal word list, one word per line, written atomically; ignored
// words last for the checker's life.
//
// The checker's methods are main-thread only; the engine() it hands out
// checks words on any thread and outlives the checker while held.
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

#include "Platform/text/Range.h"

namespace nv::platform {

class SpellingEngine;

class SpellChecker : public QObject {
  Q_OBJECT

 public:
  // The system's dictionaries, the user's language and personal word list.
  static SpellChecker& shared();
  static QStringList systemDictionaryFolders();
  // $XDG_DATA_HOME/<application identifier>/spelling/words.
  static QString defaultPersonalWordsPath();

  // Languages come from `dictionaryFolders`, earlier folders first; no language is chosen yet.
  SpellChecker(QStringList dictionaryFolders, QString personalWordsPath, QObject* parent = nullptr);
  ~SpellChecker() override;

  // Dictionary names found in the folders, sorted.
  QStringList availableLanguages() const;
  QString language() const { return language_; }
  // Accepts "en_US" or "en-US", or a bare language ("de") matched to its
  // first dictionary. False (and nothing changes) when no dictionary loads.
  bool setLanguage(const QString& tag);
  // The first of `preferred` (interface language tags) with a dictionary, else en_US.
  bool chooseLanguage(const QStringList& preferred);
  bool isAvailable() const;

  bool check(const QString& word) const;
  QStringList suggestions(const QString& word, int limit) const;
  // Misspelled words of `text`; words meeting `excluded` are not looked at.
  QList<Range> misspelledRanges(QStringView text, const QList<Range>& excluded = {}) const;
  // Adds to the personal list on disk; false when the list cannot be written.
  bool learn(const QString& word);
  void ignore(const QString& word);

  std::shared_ptr<SpellingEngine> engine() const { return engine_; }

 signals:
  // A word now counts as correct (learned or ignored).
  void wordAccepted(const QString& word);
  void languageChanged();

 private:
  void loadPersonalWords();

  QStringList folders_;
  QString personalPath_;
  QString language_;
  QStringList personal_;
  std::shared_ptr<SpellingEngine> engine_;
};

}  // namespace nv::platform
