// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Spell checkers for tests: the en_US dictionary that hunspell-en-us installs,
// chosen explicitly (never the user's language), with a personal word list
// in a temporary folder; and a small ISO-8859-1 dictionary made on the spot.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>
#include <memory>

#include "Platform/layout/LayoutManager.h"
#include "Platform/spelling/SpellChecker.h"
#include "Platform/textview/TextView.h"

namespace testspelling {

inline QString personalWords(const QTemporaryDir& dir) { return dir.filePath(QStringLiteral("words")); }

// An en_US checker, or null (the test then skips) without the dictionary.
inline std::unique_ptr<nv::platform::SpellChecker> englishChecker(const QTemporaryDir& dir) {
  auto checker = std::make_unique<nv::platform::SpellChecker>(nv::platform::SpellChecker::systemDictionaryFolders(),
                                                              personalWords(dir));
  if (!checker->setLanguage(QStringLiteral("en_US"))) return nullptr;
  return checker;
}

// Writes "latin.aff" and "latin.dic" (café, naïve, word) in ISO-8859-1 into `folder`.
inline void writeLatinDictionary(const QString& folder) {
  QFile aff(QDir(folder).filePath(QStringLiteral("latin.aff")));
  ASSERT_TRUE(aff.open(QIODevice::WriteOnly));
  aff.write(QStringLiteral("SET ISO8859-1\nTRY aeiouéïfcnvwrd\n").toLatin1());
  QFile dic(QDir(folder).filePath(QStringLiteral("latin.dic")));
  ASSERT_TRUE(dic.open(QIODevice::WriteOnly));
  dic.write(QStringLiteral("3\ncafé\nnaïve\nword\n").toLatin1());
}

// The ranges of the spelling marks a text view draws, in order.
inline QList<nv::platform::Range> spellingMarks(nv::platform::TextView& view) {
  QList<nv::platform::Range> found;
  const auto entries = view.layoutManager().renderingAttributes().entries(
      nv::platform::AttrKey::spellingState, nv::platform::Range(0, view.textStorage().length()));
  for (const auto& entry : entries) found.append(entry.range);
  return found;
}

// Collects the warnings logged while it lives.
class WarningCapture {
 public:
  WarningCapture() { previous_ = qInstallMessageHandler(&WarningCapture::handle); }
  ~WarningCapture() { qInstallMessageHandler(previous_); }
  WarningCapture(const WarningCapture&) = delete;
  WarningCapture& operator=(const WarningCapture&) = delete;
  static QStringList& warnings() {
    static QStringList list;
    return list;
  }

 private:
  static void handle(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg) warnings().append(message);
  }
  QtMessageHandler previous_ = nullptr;
};

}  // namespace testspelling
