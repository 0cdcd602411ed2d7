#include <gtest/gtest.h>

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

}  // namespace
}  // namespace nv::platform::textutil
