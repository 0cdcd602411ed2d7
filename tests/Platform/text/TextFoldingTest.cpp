// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sys/resource.h>

#include "Platform/text/TextFolding.h"

namespace nv::platform::textutil {
namespace {

TEST(TextFoldingTest, FoldsCaseDiacriticsAndOptionallyWidth) {
  struct Case {
    QString text;
    Folding folding;
    QString expected;
  };
  const Case cases[] = {
      {QStringLiteral("Résumé"), Folding::caseAndDiacritics, QStringLiteral("resume")},
      {QStringLiteral("Re\u0301sume\u0301"), Folding::caseAndDiacritics, QStringLiteral("resume")},
      {QStringLiteral("RESUME"), Folding::caseAndDiacritics, QStringLiteral("resume")},
      {QStringLiteral("Straße"), Folding::caseAndDiacritics, QStringLiteral("strasse")},
      {QStringLiteral("İstanbul"), Folding::caseAndDiacritics, QStringLiteral("istanbul")},
      {QStringLiteral("ΣΊΣΥΦΟΣ"), Folding::caseAndDiacritics, QStringLiteral("σισυφοσ")},
      // Width is kept unless asked for.
      {QStringLiteral("Ａｂ"), Folding::caseAndDiacritics, QStringLiteral("ａｂ")},
      {QStringLiteral("Ａｂ"), Folding::caseDiacriticsAndWidth, QStringLiteral("ab")},
      {QStringLiteral("ﬁle ｶ"), Folding::caseDiacriticsAndWidth, QStringLiteral("file カ")},
      // Hangul syllables come apart and together again; marks that space stay.
      {QStringLiteral("한글 कि"), Folding::caseDiacriticsAndWidth, QStringLiteral("한글 कि")},
      // Line terminators stay as they are, CR LF included.
      {QStringLiteral("A\r\nB\u2028C\u0085"), Folding::caseAndDiacritics, QStringLiteral("a\r\nb\u2028c\u0085")},
      {QString(), Folding::caseAndDiacritics, QString()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(folded(c.text, c.folding), c.expected) << c.text.toStdString();
    EXPECT_EQ(foldedText(c.text, c.folding).text, c.expected) << c.text.toStdString();
  }
}

TEST(TextFoldingTest, EveryFoldedCharacterKnowsItsSource) {
  // A lone combining mark (no folded character), "a", "ß" (two folded
  // characters), "e" with a combining accent and "X".
  const QString text = QStringLiteral("\u0301aße\u0301X");
  const FoldedText f = foldedText(text, Folding::caseAndDiacritics);
  EXPECT_EQ(f.text, QStringLiteral("assex"));
  EXPECT_EQ(f.starts, (std::vector<qsizetype>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(f.origins, (std::vector<qsizetype>{1, 2, 2, 3, 4}));
  EXPECT_EQ(f.sourceBoundaries, (std::vector<qsizetype>{0, 1, 2, 3, 5, 6}));
  // A folded character made of two units stays one.
  const FoldedText emoji = foldedText(QStringLiteral("👍🏽A"), Folding::caseAndDiacritics);
  EXPECT_EQ(emoji.count(), 2);
  EXPECT_EQ(emoji.character(0), QStringLiteral("👍🏽"));
  EXPECT_EQ(emoji.origins, (std::vector<qsizetype>{0, 1}));
}

TEST(TextFoldingTest, FindsOnWholeCharactersAndMapsBackToTheSource) {
  struct Case {
    QString haystack;
    QString needle;
    Range expected;
  };
  const Case cases[] = {
      {QStringLiteral("Mon Résumé"), QStringLiteral("resume"), Range(4, 6)},
      {QStringLiteral("Re\u0301sume\u0301!"), QStringLiteral("sume"), Range(3, 5)},
      {QStringLiteral("Straße"), QStringLiteral("ss"), Range(4, 1)},
      // Half of a folded "ss" maps to the whole "ß".
      {QStringLiteral("Straße"), QStringLiteral("sse"), Range(4, 2)},
      // "क" inside "कि" is not a whole character.
      {QStringLiteral("कि"), QStringLiteral("क"), Range::notFound()},
      {QStringLiteral("कि क"), QStringLiteral("क"), Range(3, 1)},
      {QStringLiteral("abc"), QStringLiteral("abd"), Range::notFound()},
  };
  for (const Case& c : cases) {
    const QString needle = folded(c.needle, Folding::caseAndDiacritics);
    EXPECT_EQ(findFolded(foldedText(c.haystack, Folding::caseAndDiacritics), needle), c.expected)
        << c.haystack.toStdString() << " / " << c.needle.toStdString();
  }
}

// Every match, one after another, as findFolded finds them in the whole folded text.
QList<Range> wholeTextMatches(const QString& text, const QString& needle) {
  const FoldedText haystack = foldedText(text, Folding::caseAndDiacritics);
  QList<Range> matches;
  for (qsizetype from = 0; from < text.size();) {
    const Range hit = findFolded(haystack, needle, from);
    if (hit.isNotFound()) break;
    matches.append(hit);
    from = hit.length > 0 ? hit.end() : hit.location + 1;
  }
  return matches;
}

TEST(TextFoldingTest, FindingEachMatchLineByLineFindsWhatTheWholeFoldedTextHolds) {
  struct Case {
    QString haystack;
    QString needle;
    qsizetype count;
  };
  const QString mixed =
      QStringLiteral("Plain RESUME line\nMon Résumé, re\u0301sume\u0301\nresume\r\nSTRASSE Straße\n\nend resume");
  const Case cases[] = {
      {mixed, QStringLiteral("resume"), 5},
      {mixed, QStringLiteral("Résumé"), 5},
      {mixed, QStringLiteral("ss"), 2},
      {mixed, QStringLiteral("e\nm"), 1},      // over a line break
      {mixed, QStringLiteral("resume\r"), 1},  // half of a CR LF pair, which is one character
      {mixed, QStringLiteral("résumé\r\ns"), 1},
      {QStringLiteral("aaaa"), QStringLiteral("aa"), 2},  // matches do not overlap
      {QStringLiteral("कि क\nक"), QStringLiteral("क"), 2},
      {QStringLiteral("👍🏽A\na"), QStringLiteral("a"), 2},
      {QStringLiteral("ab"), QStringLiteral("abc"), 0},
  };
  for (const Case& c : cases) {
    const QString needle = folded(c.needle, Folding::caseAndDiacritics);
    QList<Range> found;
    findEachFolded(c.haystack, needle, Folding::caseAndDiacritics, [&](Range hit) {
      found.append(hit);
      return true;
    });
    EXPECT_EQ(found, wholeTextMatches(c.haystack, needle)) << c.needle.toStdString();
    EXPECT_EQ(found.size(), c.count) << c.needle.toStdString();
  }
  // The visit stops the search.
  int visits = 0;
  findEachFolded(mixed, QStringLiteral("resume"), Folding::caseAndDiacritics, [&](Range) { return ++visits < 2; });
  EXPECT_EQ(visits, 2);
}

long peakResidentKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

TEST(TextFoldingTest, FindingEachMatchInALargeTextFoldsNoCopyOfIt) {
  // About 16 million units, an accented line among every thousand plain
  // ones: folded whole with its maps, it would take some 400 MB more.
  QString block;
  for (int i = 0; i < 999; ++i)
    block += QStringLiteral("A plain line about the Resume, line %1.\n").arg(i, 3, 10, QChar(u'0'));
  block += QStringLiteral("Le résumé est là.\n");
  const qsizetype repeats = 16'000'000 / block.size();
  const QString text = block.repeated(repeats);
  const long before = peakResidentKilobytes();
  qsizetype count = 0;
  Range last;
  findEachFolded(text, QStringLiteral("resume"), Folding::caseAndDiacritics, [&](Range hit) {
    ++count;
    last = hit;
    return true;
  });
  EXPECT_EQ(count, 1000 * repeats);
  EXPECT_EQ(last, Range(text.size() - 15, 6));
  EXPECT_LT(peakResidentKilobytes() - before, 64 * 1024);
}

}  // namespace
}  // namespace nv::platform::textutil
