// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QFont>
#include <QUrl>
#include <random>

#include "MarkdownEngine/styling/RunApplication.h"
#include "Platform/graphics/Color.h"
#include "Platform/layout/LayoutManager.h"

namespace nv {
namespace {

using platform::AttributeDict;
using platform::AttributedString;
using platform::AttrKey;
using platform::Color;
using platform::Range;
using platform::TextStorage;

// Holds neither a link nor a kern. A range brought to this base must therefore lose those keys
// unless a run gives them back.
AttributeDict baseDict() {
  return {{AttrKey::font, QFont(QStringLiteral("DejaVu Sans"), 13)},
          {AttrKey::foregroundColor, QVariant::fromValue(Color::black())}};
}
// Sets a single key, as kerned() does, so that runs laid over each other show which keys are
// replaced and which are kept.
AttributeDict colored(double red) { return {{AttrKey::foregroundColor, QVariant::fromValue(Color::srgb(red, 0, 0))}}; }
AttributeDict kerned(double kern) { return {{AttrKey::kern, kern}}; }

// A storage with a layout manager attached, counting processed edits.
struct Fixture {
  // Declared before the manager, so it is built first and destroyed last, and the manager never
  // outlives the storage attached to it.
  TextStorage storage;
  platform::LayoutManager manager;
  int edits = 0;
  explicit Fixture(const AttributedString& text) : storage(text) {
    manager.setTextStorage(&storage);
    QObject::connect(&storage, &TextStorage::didProcessEditing, [this] { ++edits; });
  }
};

// What every range should hold: base, then each run's keys in order.
AttributeDict expectedAt(qsizetype i, const AttributeRuns& runs, const AttributeDict& base) {
  // Merging lets the later dictionary win key by key, so the order of the runs matters and a key
  // that a later run does not name stays as it was.
  AttributeDict d = base;
  for (const AttributeRun& run : runs)
    if (run.range.contains(i)) d = d.merged(run.attributes);
  return d;
}

// Compares unit by unit with a plain model: inside any of the ranges the base with the runs,
// elsewhere exactly what was there before. The model holds for ranges that do not overlap each
// other.
void expectApplied(const TextStorage& storage, const AttributedString& before, const AttributeRuns& runs,
                   const std::vector<Range>& ranges, const AttributeDict& base) {
  for (qsizetype i = 0; i < storage.length(); ++i) {
    const bool inScope = std::any_of(ranges.begin(), ranges.end(), [&](Range r) { return r.contains(i); });
    const AttributeDict want = inScope ? expectedAt(i, runs, base) : before.attributesAt(i);
    // A failure leaves only this helper, not the calling test, so at most one unit is reported for
    // each call.
    ASSERT_EQ(storage.attributesAt(i), want) << "at " << i;
  }
}

TEST(RunApplication, BothPathsLeaveBaseAndRunsAndNothingOutside) {
  for (const qsizetype length : {qsizetype(200), qsizetype(3000)}) {  // reset path, diff path
    const QString text(length + 40, u'x');
    // The link and the kern lie under the whole text, so leftovers show up inside the scope and
    // unwanted removals show up outside it.
    const AttributedString start(
        text, AttributeDict{{AttrKey::link, QUrl(QStringLiteral("https://a.example"))}, {AttrKey::kern, 3.0}});
    Fixture f(start);
    const Range scope(20, length);
    const AttributeRuns runs{
        {Range(0, 30), colored(0.1)},             // reaches before the range
        {Range(25, 10), colored(0.2)},            // a later run on the same key wins
        {Range(10, 10), colored(0.3)},            // merely touches the range
        {Range(40, 5), kerned(1.5)},              //
        {Range(length + 10, 100), colored(0.4)},  // reaches past the range
        {Range(50, 4), {{AttrKey::link, QStringLiteral("kept")}}},
    };
    // The scope is 20 to length + 20, while the text goes on to length + 40. The runs that reach
    // beyond the scope on either side must be cut to it.
    applyRunsByDiff(runs, {scope}, baseDict(), &f.storage, 32);
    SCOPED_TRACE(length);
    expectApplied(f.storage, start, runs, {scope}, baseDict());
    // Unit 30 is covered by a colour run only, so the old link has to go with the reset to the
    // base.
    EXPECT_FALSE(f.storage.attributesAt(30).contains(AttrKey::link));
    EXPECT_EQ(f.storage.attributesAt(51).get<QString>(AttrKey::link), QStringLiteral("kept"));
    // Unit 19 is the last one before the scope. Two of the runs cover it, yet it must keep its old
    // attributes.
    EXPECT_EQ(f.storage.attributesAt(19), start.attributesAt(19));
  }
}

TEST(RunApplication, DiffPathWritesNothingWhenTheStorageAlreadyAgrees) {
  Fixture f(AttributedString(QString(5000, u'y')));
  const AttributeRuns runs{{Range(100, 300), colored(0.5)}, {Range(1200, 50), kerned(2)}};
  applyRunsByDiff(runs, {Range(0, 2000)}, baseDict(), &f.storage, 32);
  // Makes sure that the first call wrote something. Otherwise the zero after the second call would
  // prove nothing.
  ASSERT_GT(f.edits, 0);
  f.edits = 0;
  applyRunsByDiff(runs, {Range(0, 2000)}, baseDict(), &f.storage, 32);
  EXPECT_EQ(f.edits, 0);
  // One changed run rewrites only where it differs.
  const AttributeRuns changed{{Range(100, 300), colored(0.6)}, {Range(1200, 50), kerned(2)}};
  applyRunsByDiff(changed, {Range(0, 2000)}, baseDict(), &f.storage, 32);
  // Only the colour of units 100 to 399 differs from what is stored, and that single stretch makes
  // one edit.
  EXPECT_EQ(f.edits, 1);
}

// Writes happen on a re-application exactly when the range takes the reset path.
TEST(RunApplication, ChoosesThePathByRangeLengthAndCount) {
  struct Case {
    qsizetype length;
    qsizetype rangeCount;
    bool resets;
  };
  // The cases sit on both sides of each limit. A length of 1024 to 400000 takes the diff path,
  // both ends included, and with the last argument at 32 the number of ranges may be 32 but not
  // 33.
  const Case cases[] = {{1023, 2, true},   {1024, 2, false},  {400000, 2, false},
                        {400001, 2, true}, {2000, 32, false}, {2000, 33, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.length << " units, " << c.rangeCount << " ranges");
    // Leaves room for all ranges. With 33 of them the text has 66010 units and the last range ends
    // at 66000; with two, the second starts at total + 5 and holds no text.
    const qsizetype total = std::max<qsizetype>(c.length, 2000 * c.rangeCount) + 10;
    Fixture f(AttributedString(QString(total, u'z')));
    std::vector<Range> ranges{Range(0, c.length)};
    // The others: past the end (clipped away) for two ranges, else 2000 units each.
    for (qsizetype i = 1; i < c.rangeCount; ++i)
      ranges.push_back(c.rangeCount == 2 ? Range(total + 5, 10) : Range(i * 2000, 2000));
    const AttributeRuns runs{{Range(3, 7), colored(0.7)}};
    applyRunsByDiff(runs, ranges, baseDict(), &f.storage, 32);
    // The first call has brought the storage to its final state. From here on, only a path that
    // writes without comparing can cause an edit.
    f.edits = 0;
    applyRunsByDiff(runs, ranges, baseDict(), &f.storage, 32);
    EXPECT_EQ(f.edits > 0, c.resets);
  }
}

TEST(RunApplication, ClipsRangesToTheText) {
  for (const qsizetype length : {qsizetype(50), qsizetype(1500)}) {
    const AttributedString start(QString(length, u'q'), kerned(9));
    Fixture f(start);
    const AttributeRuns runs{{Range(length - 20, 100), colored(0.2)}};
    // With 50 units, the first range, 20 to 520, is cut to 20 to 50, and the run colours 30 to 50
    // of it. The second range starts at 60 and falls away.
    applyRunsByDiff(runs, {Range(length - 30, 500), Range(length + 10, 5)}, baseDict(), &f.storage, 32);
    expectApplied(f.storage, start, runs, {Range(length - 30, 30)}, baseDict());
  }
  Fixture none(AttributedString(QStringLiteral("abc")));
  // One range starts exactly at the end of the text and the other ends at -3, before its start.
  // Neither holds a character, so not even an empty batch may be made.
  applyRunsByDiff({{Range(0, 3), colored(0.2)}}, {Range(3, 4), Range(-5, 2)}, baseDict(), &none.storage, 32);
  EXPECT_EQ(none.edits, 0);
  // A null storage is accepted and the call simply returns; there is nothing to compare
  // afterwards.
  applyRunsByDiff({{Range(0, 3), colored(0.2)}}, {Range(0, 3)}, baseDict(), nullptr, 32);
}

TEST(RunApplication, OverlapIndexAndPlainLoopLeaveTheSameStorage) {
  // The fixed seed repeats the same rounds on every run with the same standard library, so a
  // failing round number can be looked up again.
  std::mt19937 random(7);
  auto uniform = [&](qsizetype lo, qsizetype hi) { return std::uniform_int_distribution<qsizetype>(lo, hi)(random); };
  const AttributeDict values[] = {
      colored(0.1), colored(0.9), kerned(1), kerned(-2), AttributeDict{{AttrKey::link, QStringLiteral("l")}},
      baseDict()};
  for (int round = 0; round < 12; ++round) {
    const qsizetype length = uniform(500, 6000);
    AttributedString start(QString(length, u'w'));
    for (int i = 0; i < 20; ++i) {
      const qsizetype at = uniform(0, length - 1);
      start.setAttributes(values[uniform(0, 5)], Range(at, std::min(uniform(1, 400), length - at)));
    }
    AttributeRuns runs;
    for (int i = 0; i < int(uniform(0, 120)); ++i)
      runs.push_back({Range(uniform(-10, length), uniform(0, 1500)), values[uniform(0, 5)]});
    std::vector<Range> ranges;
    const qsizetype rangeCount = uniform(1, 45);
    for (qsizetype i = 0; i < rangeCount; ++i) {
      const qsizetype at = uniform(0, length - 1);
      // Ranges may be empty, overlap each other or reach past the end of the text, and all of
      // these must come out the same in both storages.
      ranges.emplace_back(at, uniform(0, 1600));
    }
    Fixture indexed(start), plain(start);
    // Only the last argument differs between the two calls. There are 1 to 45 ranges, so a limit
    // of 1 is passed by every count above one and a limit of 1000 is never reached.
    applyRunsByDiff(runs, ranges, baseDict(), &indexed.storage, 1);
    applyRunsByDiff(runs, ranges, baseDict(), &plain.storage, 1000);
    SCOPED_TRACE(round);
    ASSERT_EQ(indexed.storage.attributedString(), plain.storage.attributedString());
    std::vector<Range> clipped;
    // The model compares against the text as it is, so the parts past the end are cut off before
    // the ranges are tested for overlap.
    for (Range r : ranges) clipped.push_back(r.intersection(Range(0, length)));
    // Overlapping ranges: later ranges rewrite earlier ones, so compare where the model is exact.
    bool disjoint = true;
    for (size_t i = 0; i < clipped.size(); ++i)
      for (size_t j = i + 1; j < clipped.size(); ++j) disjoint &= !clipped[i].intersects(clipped[j]);
    // In a round with overlapping ranges, the agreement of the two storages is the only check.
    if (disjoint) expectApplied(plain.storage, start, runs, clipped, baseDict());
  }
}

TEST(FlattenRuns, GivesNonOverlappingPiecesWithBase) {
  const AttributeDict x{{AttrKey::kern, 1.0}, {AttrKey::foregroundColor, QVariant::fromValue(Color::black())}};
  // Shares the colour key with b but has a kern that b lacks. Where both apply, the piece takes
  // the colour of b and keeps the kern of 5.
  const AttributeDict a = colored(0.2).with(AttrKey::kern, 5.0);
  const AttributeDict b = colored(0.8).with(AttrKey::underlineStyle, 1);
  // The runs 0 to 4 and 2 to 6 are cut wherever one starts or ends, which gives 0 to 2, 2 to 4 and
  // 4 to 6. The last argument is the length of the text; units 6 to 10 have no run and get no
  // piece.
  EXPECT_EQ(
      flattenRuns({{Range(0, 4), a}, {Range(2, 4), b}}, x, 10),
      (AttributeRuns{{Range(0, 2), x.merged(a)}, {Range(2, 2), x.merged(a).merged(b)}, {Range(4, 2), x.merged(b)}}));
  // Neighbouring pieces with equal attributes are joined, so two runs that meet at 2 come back as
  // one.
  EXPECT_EQ(flattenRuns({{Range(0, 2), a}, {Range(2, 2), a}}, x, 10), (AttributeRuns{{Range(0, 4), x.merged(a)}}));
  // A run past the text is left out whole; empty and negative runs too.
  EXPECT_EQ(flattenRuns({{Range(8, 4), a}, {Range(1, 0), b}, {Range(-1, 3), b}, {Range(5, 1), b}}, x, 10),
            (AttributeRuns{{Range(5, 1), x.merged(b)}}));
  // Of two runs on one key over the same characters the later wins.
  EXPECT_EQ(flattenRuns({{Range(0, 3), b}, {Range(0, 3), a}}, x, 3),
            (AttributeRuns{{Range(0, 3), x.merged(b).merged(a)}}));
  // Without runs there is no piece at all, not one piece that holds the base.
  EXPECT_TRUE(flattenRuns({}, x, 3).empty());
}

}  // namespace
}  // namespace nv
