// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QString>
#include <iterator>
#include <optional>

#include "MarkdownEngine/view/ParagraphHeightIndex.h"

namespace nv {
namespace {

// Every paragraph 10 points tall; the widths asked for are kept.
struct Recorder {
  // One entry for each call of the estimate, in call order, so comparing the whole list also
  // checks how many paragraphs were estimated and in which order.
  std::vector<qreal> ems;
  // The returned function keeps a pointer to this recorder, so the recorder has to outlive every
  // build or edit that is given it.
  ParagraphHeightIndex::Estimate estimate() {
    return [this](qsizetype, qreal width) {
      ems.push_back(width);
      return 10.0;
    };
  }
};

// Ignores both the start and the width, so a height differing from this number in a test must come
// from setHeight or a fold.
ParagraphHeightIndex::Estimate constant(qreal height) {
  return [height](qsizetype, qreal) { return height; };
}

// Writes one "p\n" per height, so paragraph k starts at offset 2k and has length 2. The build
// estimates 0 for each, then setHeight stores the wanted height as measured.
ParagraphHeightIndex withHeights(const std::vector<qreal>& heights) {
  QString text;
  for (size_t i = 0; i < heights.size(); ++i) text += QStringLiteral("p\n");
  ParagraphHeightIndex index = ParagraphHeightIndex::build(text, constant(0));
  for (size_t i = 0; i < heights.size(); ++i) index.setHeight(qsizetype(i), heights[i], true);
  return index;
}

// The prefix sums are 0, 10, 10, 10, 30 and 35. A search gives the largest count whose sum does
// not exceed the target, so 10 passes over both zeros to 3, and 12.5 leaves a remainder of 2.5.
// Counts and targets past the end stop at the whole tree.
TEST(FenwickTree, SumsAndSearchesStepOverZeros) {
  auto tree = FenwickTree<qreal>::build({10, 0, 0, 20, 5});
  EXPECT_EQ(tree.prefixSum(0), 0);
  EXPECT_EQ(tree.prefixSum(4), 30);
  EXPECT_EQ(tree.prefixSum(99), 35);
  EXPECT_EQ(tree.search(10), 3);
  EXPECT_EQ(tree.searchWithRemainder(12.5), std::make_pair(qsizetype(3), 2.5));
  EXPECT_EQ(tree.search(100), 5);
  tree.add(1, 4);
  tree.add(7, 100);  // beyond the end: nothing
  EXPECT_EQ(tree.prefixSum(2), 14);
  EXPECT_EQ(tree.prefixSum(5), 39);
  // A tree that was never built has no values, and searching it must still end at 0.
  EXPECT_EQ(FenwickTree<qsizetype>().search(3), 0);
}

// Built again in place, smaller and larger: the sums are those of the new
// values alone, and one more value than before needs no new memory.
TEST(FenwickTree, AssignedAgainInItsOwnMemory) {
  std::vector<qsizetype> values(1000, 2);
  auto tree = FenwickTree<qsizetype>::build(values);
  // The address of the tree's storage is remembered, to be compared after the tree has shrunk and
  // grown again.
  const qsizetype* memory = tree.tree.data();
  tree.assign({1, 2, 3});
  EXPECT_EQ(tree.count(), 3);
  // Asks for far more than the three values: a leftover 2 from the first thousand would make the
  // sum exceed 6.
  EXPECT_EQ(tree.prefixSum(99), 6);
  EXPECT_EQ(tree.search(3), 2);
  // 1001 values, one above the first build, so that build must already have left room for growth.
  values.push_back(5);
  tree.assign(values);
  EXPECT_EQ(tree.tree.data(), memory);
  EXPECT_EQ(tree.prefixSum(1000), 2000);
  EXPECT_EQ(tree.prefixSum(1001), 2005);
  // 999 values sum to 1998 and 1000 to 2000, so 1999 stops at 999.
  EXPECT_EQ(tree.search(1999), 999);
}

// A carriage return and line feed count as one terminator, and a terminator belongs to the
// paragraph it ends. U+2028, vertical tab, form feed and U+0085 do not cut. A terminator at the
// very end opens no empty paragraph, so "abc\n" is one paragraph of 4.
TEST(ParagraphHeightIndex, CutsAtTheLayoutsParagraphTerminators) {
  const struct {
    QString text;
    std::vector<qsizetype> lengths;
  } cases[] = {
      {QStringLiteral("a\r\nb"), {3, 1}},
      {QStringLiteral("a\rb"), {2, 1}},
      {QStringLiteral("a\u2028b"), {3}},
      {QStringLiteral("a\u2029b"), {2, 1}},
      {QStringLiteral("a\x0b\x0c\u0085b"), {5}},
      {QStringLiteral("abc\n"), {4}},
      {QStringLiteral("\n\n"), {1, 1}},
      {QStringLiteral("a\r"), {2}},
      {QString(), {}},
  };
  for (const auto& c : cases) {
    const ParagraphHeightIndex index = ParagraphHeightIndex::build(c.text, constant(1));
    EXPECT_EQ(index.lengths, c.lengths) << c.text.toStdString();
    // The lengths have to cover the text without gaps, because paragraph starts are sums of the
    // lengths before them.
    EXPECT_EQ(index.totalLength(), c.text.size());
  }
}

TEST(ParagraphHeightIndex, ACarriageReturnEndingAChunkStillPairsWithTheLineFeed) {
  // The carriage return lands at index 16383 and the line feed at 16384, on either side of a
  // 16384-unit boundary. Cutting between them would give lengths 16384, 1 and 2 instead of 16385
  // and 2.
  QString text(16383, u'x');
  text += QStringLiteral("\r\nyy");
  const ParagraphHeightIndex index = ParagraphHeightIndex::build(text, constant(1));
  EXPECT_EQ(index.lengths, (std::vector<qsizetype>{16385, 2}));
}

// A narrow character adds 0.5 and a wide one 1. "ab" gives 1, the two ideographs 2 with nothing
// for U+2029, and "a\r\n" gives 1 because the carriage return adds another 0.5. The surrogate pair
// of the last paragraph comes to 2.
TEST(ParagraphHeightIndex, WidthsCountWideCharactersAndCarriageReturnsButNotLineFeeds) {
  Recorder recorder;
  ParagraphHeightIndex::build(QStringLiteral("ab\n\u4e00\u4e01\u2029a\r\n\U0001F600"), recorder.estimate());
  EXPECT_EQ(recorder.ems, (std::vector<qreal>{1.0, 2.0, 1.0, 2.0}));
}

// Lookups must answer with no value here, since even 0 would name a paragraph that does not exist.
TEST(ParagraphHeightIndex, EmptyTextHasNoParagraph) {
  const ParagraphHeightIndex index = ParagraphHeightIndex::build(QString(), constant(1));
  EXPECT_EQ(index.paragraphAt(0), std::nullopt);
  EXPECT_EQ(index.paragraphContaining(0), std::nullopt);
  EXPECT_EQ(index.totalHeight(), 0);
}

// The tops are 0, 10, 10 and 10, so y 10 belongs to paragraph 3, the one that has height there. A
// y above the text gives the first paragraph, and one at or below its end gives the last paragraph
// with a height, which is why {10, 20, 0} answers 1 for both 30 and 500.
TEST(ParagraphHeightIndex, YLookupsPassOverParagraphsWithoutHeight) {
  const auto index = withHeights({10, 0, 0, 20});
  EXPECT_EQ(index.paragraphAt(10), 3);
  EXPECT_EQ(index.paragraphAt(9.9), 0);
  EXPECT_EQ(index.paragraphAt(500), 3);
  EXPECT_EQ(index.paragraphAt(-5), 0);
  EXPECT_EQ(withHeights({10, 20, 0}).paragraphAt(500), 1);
  EXPECT_EQ(withHeights({10, 20, 0}).paragraphAt(30), 1);
  EXPECT_EQ(index.top(3), 10);
  EXPECT_EQ(index.top(99), 30);
  EXPECT_EQ(index.paragraphContaining(0), 0);
  // The text is 8 units long, so offset 8 is its end and counts as part of the last paragraph.
  EXPECT_EQ(index.paragraphContaining(8), 3);
  EXPECT_EQ(index.paragraphContaining(4), 2);
}

TEST(ParagraphHeightIndex, TypingInsideAParagraphReestimatesOnlyIt) {
  QString text = QStringLiteral("one\ntwo\nthree\n");
  ParagraphHeightIndex index = ParagraphHeightIndex::build(text, constant(10));
  // Heights 30, 31 and 32 differ from each other and from both estimates, so a height moved to the
  // wrong paragraph would show.
  for (qsizetype k = 0; k < 3; ++k) index.setHeight(k, 30 + k, true);
  text.insert(5, u'x');
  // applyEdit is called after the text has changed. It takes the edit's place, its new length, the
  // change in length and whether characters changed, and returns the touched paragraphs as first
  // and one past the last, in the new numbering.
  EXPECT_EQ(index.applyEdit(5, 1, 1, true, text, constant(7)), std::make_pair(qsizetype(1), qsizetype(2)));
  EXPECT_EQ(index.lengths, (std::vector<qsizetype>{4, 5, 6}));
  EXPECT_EQ(index.heights, (std::vector<qreal>{30, 7, 32}));
  EXPECT_EQ(index.isMeasured, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(index.totalHeight(), 69);
}

// The insertion falls exactly between "one\n" and "two\n". The returned range 1 to 3 includes
// "two\n", yet its measured 44 moves along with it to position 2, and only "x\n" gets the estimate
// 7. The top of paragraph 3 is then 10 + 7 + 44 = 61.
TEST(ParagraphHeightIndex, InsertingALineAtAParagraphStartKeepsTheMovedParagraphsHeight) {
  QString text = QStringLiteral("one\ntwo\nthree\n");
  ParagraphHeightIndex index = ParagraphHeightIndex::build(text, constant(10));
  index.setHeight(1, 44, true);
  text.insert(4, QStringLiteral("x\n"));
  EXPECT_EQ(index.applyEdit(4, 2, 2, true, text, constant(7)), std::make_pair(qsizetype(1), qsizetype(3)));
  EXPECT_EQ(index.lengths, (std::vector<qsizetype>{4, 2, 4, 6}));
  EXPECT_EQ(index.heights, (std::vector<qreal>{10, 7, 44, 10}));
  EXPECT_EQ(index.isMeasured, (std::vector<bool>{false, false, true, false}));
  EXPECT_EQ(index.top(3), 61);
}

// Removing the break at offset 3 joins "one" and "two\n" into 7 units. Neither 40 nor 50 describes
// the joined paragraph, so it takes the estimate 7 and loses its measured mark.
TEST(ParagraphHeightIndex, DeletingATerminatorMergesIntoOneEstimatedParagraph) {
  QString text = QStringLiteral("one\ntwo\nthree\n");
  ParagraphHeightIndex index = ParagraphHeightIndex::build(text, constant(10));
  index.setHeight(0, 40, true);
  index.setHeight(1, 50, true);
  text.remove(3, 1);
  EXPECT_EQ(index.applyEdit(3, 0, -1, true, text, constant(7)), std::make_pair(qsizetype(0), qsizetype(1)));
  EXPECT_EQ(index.lengths, (std::vector<qsizetype>{7, 6}));
  EXPECT_EQ(index.heights, (std::vector<qreal>{7, 10}));
  EXPECT_EQ(index.isMeasured, (std::vector<bool>{false, false}));
}

TEST(ParagraphHeightIndex, AttributeEditsMarkTheirParagraphsUnmeasuredOnly) {
  const QString text = QStringLiteral("one\ntwo\nthree\n");
  ParagraphHeightIndex index = ParagraphHeightIndex::build(text, constant(10));
  for (qsizetype k = 0; k < 3; ++k) index.setHeight(k, 20, true);
  // Units 2 to 5 reach from the first paragraph into the second. No characters changed, so the old
  // heights of 20 stay as the best guess and the estimate of 7 is not used.
  EXPECT_EQ(index.applyEdit(2, 4, 0, false, text, constant(7)), std::make_pair(qsizetype(0), qsizetype(2)));
  EXPECT_EQ(index.heights, (std::vector<qreal>{20, 20, 20}));
  EXPECT_EQ(index.isMeasured, (std::vector<bool>{false, false, true}));
  EXPECT_EQ(index.applyEdit(platform::NotFound, 0, 0, true, text, constant(7)),
            std::make_pair(qsizetype(0), qsizetype(0)));
}

// The paragraphs start at 0, 4, 6, 8, 12 and 14. The first fold hides 4 to 8 and the second 12 to
// 15, the end of the text, although "f" has no terminator. Hidden paragraphs count as measured at
// height 0, so only the two headings add to the total.
TEST(ParagraphHeightIndex, FoldsZeroTheirBodiesThroughTheLastParagraph) {
  const QString text = QStringLiteral("# a\nb\nc\n# d\ne\nf");
  ParagraphHeightIndex index = ParagraphHeightIndex::build(text, constant(10));
  HeadingFolds folds;
  folds.setSections({HeadingFold{0, platform::Range(4, 4)}, HeadingFold{8, platform::Range(12, 3)}});
  index.applyFolds(folds.visibleBoundaries);
  EXPECT_EQ(index.heights, (std::vector<qreal>{10, 0, 0, 10, 0, 0}));
  EXPECT_EQ(index.isMeasured, (std::vector<bool>{false, true, true, false, true, true}));
  EXPECT_EQ(index.totalHeight(), 20);
  EXPECT_EQ(index.paragraphAt(10), 3);
}

// The index against a plain array of paragraphs through random builds, edits, heights and folds.
class NaiveParagraphs {
 public:
  struct Paragraph {
    qsizetype length;
    qreal height;
  };
  // The heights are copied from the index or set alongside it, so the model tests sums and lookups
  // rather than the choice of height after an edit.
  std::vector<Paragraph> paragraphs;

  // A failed ASSERT here leaves only this method, so the caller has to ask for a fatal failure
  // itself.
  void check(const ParagraphHeightIndex& index, qsizetype textLength) const {
    ASSERT_EQ(index.count(), qsizetype(paragraphs.size()));
    ASSERT_EQ(index.totalLength(), textLength);
    qsizetype start = 0;
    qreal top = 0;
    for (size_t k = 0; k < paragraphs.size(); ++k) {
      ASSERT_EQ(index.lengths[k], paragraphs[k].length);
      ASSERT_EQ(index.start(qsizetype(k)), start);
      ASSERT_DOUBLE_EQ(index.top(qsizetype(k)), top);
      for (qsizetype offset = start; offset < start + paragraphs[k].length; ++offset)
        ASSERT_EQ(index.paragraphContaining(offset), qsizetype(k));
      start += paragraphs[k].length;
      top += paragraphs[k].height;
    }
    if (!paragraphs.empty()) {
      ASSERT_EQ(index.paragraphContaining(textLength), qsizetype(paragraphs.size()) - 1);
    }
    // The random test's heights are multiples of 0.5, so these steps land exactly on paragraph
    // edges, where a lookup is most easily off by one. The range also covers y values before the
    // top and past the end.
    for (qreal y = -1; y < top + 3; y += 0.5) ASSERT_EQ(index.paragraphAt(y), naiveAt(y)) << "y " << y;
  }

  // Takes the last paragraph whose top is not below y, so of several sharing a top the latest
  // wins, which passes over those without height.
  std::optional<qsizetype> naiveAt(qreal y) const {
    if (paragraphs.empty()) return std::nullopt;
    y = std::max<qreal>(y, 0);
    qreal top = 0;
    std::optional<qsizetype> found;
    for (size_t k = 0; k < paragraphs.size(); ++k) {
      if (top <= y) found = qsizetype(k);
      top += paragraphs[k].height;
    }
    // Below the end: the last paragraph with a height.
    if (y >= top) {
      // The test comes before the decrement, so the unsigned k runs from the last paragraph down
      // to 0 and stops there.
      for (size_t k = paragraphs.size(); k-- > 0;) {
        if (paragraphs[k].height > 0) return qsizetype(k);
      }
    }
    // Also reached from past the end when every height is 0; the answer is then the last
    // paragraph.
    return found;
  }
};

// Looks one character ahead: a carriage return before a line feed does not end the paragraph, and
// the line feed then ends it with both counted. "a\r\nb" gives 3 and 1.
std::vector<qsizetype> cutNaively(const QString& text) {
  std::vector<qsizetype> lengths;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    const bool ends =
        c == u'\n' || c == QChar(0x2029) || (c == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n'));
    if (ends) {
      lengths.push_back(i + 1 - start);
      start = i + 1;
    }
  }
  // Only text after the last terminator makes a final paragraph, so an ending terminator adds no
  // empty one.
  if (start < text.size()) lengths.push_back(text.size() - start);
  return lengths;
}

TEST(ParagraphHeightIndex, AgreesWithANaiveModelThroughRandomEdits) {
  // A fixed seed repeats the same edits on every run, so a failure can be reproduced.
  QRandomGenerator random(20261214);
  const QString pieces[] = {QStringLiteral("a"),     QStringLiteral("\n"),     QStringLiteral("\r"),
                            QStringLiteral("\r\n"),  QStringLiteral("\u2029"), QStringLiteral("bc"),
                            QStringLiteral("\u4e00")};
  // Pieces are joined freely, so a lone "\r" can be followed by "\n" and form a pair across two
  // pieces.
  const auto randomText = [&](int n) {
    QString text;
    for (int i = 0; i < n; ++i) text += pieces[random.bounded(int(std::size(pieces)))];
    return text;
  };
  // Every estimate is 1 + the start's last digit, so that moved paragraphs would show a wrong reuse.
  const ParagraphHeightIndex::Estimate estimate = [](qsizetype start, qreal) { return qreal(1 + start % 3); };
  for (int round = 0; round < 40; ++round) {
    QString text = randomText(random.bounded(30));
    ParagraphHeightIndex index = ParagraphHeightIndex::build(text, estimate);
    NaiveParagraphs model;
    for (qsizetype length : cutNaively(text)) model.paragraphs.push_back({length, 0});
    for (size_t k = 0; k < model.paragraphs.size(); ++k) model.paragraphs[k].height = index.heights[k];
    model.check(index, text.size());
    for (int step = 0; step < 25; ++step) {
      const int kind = random.bounded(4);
      // An empty index has no paragraph to choose, so it falls through to the replacement below,
      // which can fill it again.
      if (kind == 0 && index.count() > 0) {
        const qsizetype k = random.bounded(int(index.count()));
        const qreal h = random.bounded(3) * 2.5;
        index.setHeight(k, h, true);
        model.paragraphs[size_t(k)].height = h;
      } else if (kind == 1 && index.count() > 0) {
        // A fold from one paragraph's start to a later paragraph's start (or the end).
        const qsizetype from = random.bounded(int(index.count()));
        // With 5 paragraphs and from at 3, to is 4 or 5; 5 means that the fold runs to the end of
        // the text.
        const qsizetype to = from + 1 + random.bounded(int(index.count() - from));
        HeadingFolds folds;
        folds.setSections({HeadingFold{0, platform::Range::fromBounds(index.start(from), index.start(to))}});
        index.applyFolds(folds.visibleBoundaries);
        // Only the folded bodies change. Paragraphs zeroed by an earlier fold stay at 0, as
        // applyFolds is expected not to bring heights back.
        for (qsizetype k = from; k < to; ++k) model.paragraphs[size_t(k)].height = 0;
      } else {
        // Replace a random range by random text; heights of paragraphs kept or re-estimated as the index decides.
        const qsizetype at = random.bounded(int(text.size() + 1));
        // At most 5 units are removed, and no more than remain after at; the added 1 makes that
        // limit itself possible.
        const qsizetype removed = random.bounded(int(std::min<qsizetype>(5, text.size() - at) + 1));
        const QString inserted = randomText(random.bounded(4));
        text.replace(at, removed, inserted);
        index.applyEdit(at, inserted.size(), inserted.size() - removed, true, text, estimate);
        const std::vector<qsizetype> lengths = cutNaively(text);
        model.paragraphs.clear();
        // The lengths come from the naive cut and only the heights from the index. Should the
        // index hold fewer paragraphs, 0 stands in to avoid reading past its end, and check
        // reports the differing count.
        for (size_t k = 0; k < lengths.size(); ++k)
          model.paragraphs.push_back({lengths[k], k < index.heights.size() ? index.heights[k] : 0});
      }
      model.check(index, text.size());
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

}  // namespace
}  // namespace nv
