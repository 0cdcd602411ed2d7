// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One loaded Hunspell dictionary with the accepted words beside it, behind a
// lock: any thread may check words. See SpellChecker.
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <memory>
#include <mutex>

#include "Platform/text/Range.h"

namespace nv::platform {

class SpellingEngine {
 public:
  SpellingEngine();
  ~SpellingEngine();
  SpellingEngine(const SpellingEngine&) = delete;
  SpellingEngine& operator=(const SpellingEngine&) = delete;

  // Replaces the dictionary; false (keeping the old one) when it does not load.
  bool load(const QString& affixPath, const QString& dictionaryPath);
  bool isLoaded() const;

  bool check(QStringView word) const;
  QStringList suggestions(QStringView word, int limit) const;
  QList<Range> misspelledRanges(QStringView text, const QList<Range>& excluded) const;
  void accept(const QString& word);

 private:
  struct Dictionary;
  bool checkLocked(QStringView word) const;

  mutable std::mutex mutex_;
  std::unique_ptr<Dictionary> dictionary_;
  QSet<QString> accepted_;
};

}  // namespace nv::platform
