// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QStringList>

#include "Platform/spelling/SpellingWords.h"

namespace nv::platform {
namespace {

QStringList words(const QString& text) {
  QStringList found;
  for (const Range word : spellwords::wordsToCheck(text)) found.append(text.mid(word.location, word.length));
  return found;
}

TEST(SpellingWordsTest, WordsToCheck) {
  const struct {
    QString text;
    QStringList expected;
  } cases[] = {
      {QStringLiteral("don\u2019t say don't"),
       {QStringLiteral("don\u2019t"), QStringLiteral("say"), QStringLiteral("don't")}},
      {QStringLiteral("a well-known word"),
       {QStringLiteral("a"), QStringLiteral("well"), QStringLiteral("known"), QStringLiteral("word")}},
      // A combining accent stays with its letter.
      {QStringLiteral("cafe\u0301 noir"), {QStringLiteral("cafe\u0301"), QStringLiteral("noir")}},
      // Numbers, words with digits or "_", and acronyms are left alone.
      {QStringLiteral("42 abc123 snake_case NASA I ok"), {QStringLiteral("I"), QStringLiteral("ok")}},
      // URLs, addresses and file names.
      {QStringLiteral("see https://tehh.org/wrodg and www.tehh.com or me@tehh.com in readme.md x"),
       {QStringLiteral("see"), QStringLiteral("and"), QStringLiteral("or"), QStringLiteral("in"), QStringLiteral("x")}},
      // Ideographs and kana are not checked; the Latin word beside them is.
      {QStringLiteral("漢字 かな text"), {QStringLiteral("text")}},
      {QStringLiteral("line\r\nend"), {QStringLiteral("line"), QStringLiteral("end")}},
      {QString(), {}},
  };
  for (const auto& c : cases) EXPECT_EQ(words(c.text), c.expected) << c.text.toStdString();
}

}  // namespace
}  // namespace nv::platform
