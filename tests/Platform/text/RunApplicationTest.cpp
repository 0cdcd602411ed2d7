// SPDX-License-Identifier: GPL-3.0-or-later
// The storage operations the styling pipeline writes attribute runs with:
// a reset path (base attributes, link removed, runs added) and a diff path
// (final attributes built on a scratch copy, written only where the storage
// differs). Both must leave the same attributes.
#include <gtest/gtest.h>

#include <QUrl>

#include "Platform/graphics/Color.h"
#include "Platform/text/ParagraphStyle.h"
#include "Platform/text/TextStorage.h"

using namespace nv::platform;

namespace {

// Applies the same attribute runs to a text storage in two ways and requires equal results. One
// way resets the range and adds the runs in order; the other builds the wanted attributes on a
// scratch copy and writes only the pieces that differ. Both clip each run to the styled range and
// let later runs win key by key. The tests start from a text with leftover attributes, then also
// check that units outside the range keep theirs and that a repeated diff causes no edits.
struct StyleRun {
  Range range;
  AttributeDict attributes;
};

void applyReset(TextStorage& storage, const std::vector<StyleRun>& runs, Range range, const AttributeDict& base) {
  storage.setAttributes(base, range);
  // The base should hold no link: one would be stripped here, while applyDiff starts from the base
  // as given and would keep it.
  storage.removeAttribute(AttrKey::link, range);
  for (const StyleRun& run : runs) {
    const Range piece = run.range.intersection(range);
    if (piece.isEmpty()) continue;
    for (const auto& [key, value] : run.attributes) storage.addAttribute(key, value, piece);
  }
}

void applyDiff(TextStorage& storage, const std::vector<StyleRun>& runs, Range range, const AttributeDict& base) {
  // The scratch copy covers only the range, so its unit 0 is unit range.location of the storage.
  // Runs are shifted down by that amount, and reads and writes of the storage are shifted back up.
  AttributedString scratch(storage.string().mid(range.location, range.length), base);
  for (const StyleRun& run : runs) {
    const Range piece = run.range.intersection(range);
    if (piece.isEmpty()) continue;
    scratch.addAttributes(run.attributes, piece.shifted(-range.location));
  }
  const qsizetype n = scratch.length();
  qsizetype e = 0;
  while (e < n) {
    Range wanted;
    const AttributeDict target = scratch.attributesAt(e, &wanted, Range(e, n - e));
    const qsizetype h = wanted.end();
    // Within one wanted run the storage may still change attributes, so it is walked piece by
    // piece. With the stale text, the wanted run over units 8 to 11 is scratch 5 to 9, but the old
    // link starts at unit 10: the first piece ends at scratch 7, and the second covers the rest.
    while (e < h) {
      Range current;
      const AttributeDict present =
          storage.attributesAt(range.location + e, &current, Range(range.location + e, h - e));
      const qsizetype l = current.end() - range.location;
      const qsizetype pieceEnd = std::min(h, l);
      // Equal pieces are skipped, so they cause no edit. A differing piece gets its whole
      // attribute set replaced, which also drops keys the target lacks, such as the old link.
      if (!(present == target)) storage.setAttributes(target, Range(range.location + e, pieceEnd - e));
      e = pieceEnd;
    }
  }
}

AttributeDict baseAttributes() {
  ParagraphStyle style;
  style.paragraphSpacing = 4;
  return {{AttrKey::foregroundColor, QVariant::fromValue(Color::system(SystemColor::textColor))},
          {AttrKey::paragraphStyle, QVariant::fromValue(style)}};
}

// A text with a stale link and stale colours from an earlier styling.
AttributedString staleText() {
  AttributedString text(QString(40, u'x'), baseAttributes());
  text.addAttribute(AttrKey::link, QUrl(QStringLiteral("https://old.example")), Range(10, 8));
  text.addAttribute(AttrKey::foregroundColor, QVariant::fromValue(Color::srgb(1, 0, 0)), Range(2, 30));
  return text;
}

// Order matters: units 8 to 11 lie in both colour runs, and the one listed later decides.
std::vector<StyleRun> styleRuns() {
  const Color blue = Color::system(SystemColor::systemBlue);
  return {
      {Range(0, 12), {{AttrKey::kern, 1.5}}},
      {Range(5, 10), {{AttrKey::foregroundColor, QVariant::fromValue(blue)}, {AttrKey::underlineStyle, 1}}},
      {Range(8, 4), {{AttrKey::foregroundColor, QVariant::fromValue(Color::clear())}}},  // later run wins
      {Range(20, 10), {{AttrKey::link, QStringLiteral("target")}}},
      {Range(30, 5), {{AttrKey::kern, 3.0}}},           // touches the range end only
      {Range(28, 20), {{AttrKey::zeroAdvance, true}}},  // reaches beyond the range
  };
}

int countEdits(TextStorage& storage, const std::function<void()>& work) {
  int edits = 0;
  auto connection = QObject::connect(&storage, &TextStorage::didProcessEditing, [&] { ++edits; });
  work();
  // The lambda refers to a local, so the connection has to end before this returns.
  QObject::disconnect(connection);
  return edits;
}

}  // namespace

TEST(RunApplication, ResetAndDiffPathsLeaveTheSameAttributes) {
  // Units 3 to 29. The stale colour covers 2 to 31, so it crosses both ends of the range.
  const Range range(3, 27);
  TextStorage reset(staleText());
  TextStorage diff(staleText());
  applyReset(reset, styleRuns(), range, baseAttributes());
  applyDiff(diff, styleRuns(), range, baseAttributes());
  EXPECT_EQ(reset.attributedString(), diff.attributedString());

  // Outside the range nothing changed; inside, later runs win per key.
  EXPECT_EQ(reset.attributedString().substring(Range(0, 3)), staleText().substring(Range(0, 3)));
  // Units 30 and 31 keep the stale colour, and the runs starting at or reaching past 30 leave no
  // trace here.
  EXPECT_EQ(reset.attributedString().substring(Range(30, 10)), staleText().substring(Range(30, 10)));
  EXPECT_EQ(reset.attributeValue<Color>(AttrKey::foregroundColor, 9), Color::clear());
  EXPECT_EQ(reset.attributeValue<Color>(AttrKey::foregroundColor, 13), Color::system(SystemColor::systemBlue));
  // The second kern run starts at 30, one unit past the last styled one, so its clipped piece is
  // empty.
  EXPECT_EQ(reset.attributeValue<double>(AttrKey::kern, 29), std::nullopt);
  EXPECT_EQ(reset.attributeValue<bool>(AttrKey::zeroAdvance, 29), true);
  EXPECT_EQ(reset.attributeValue<bool>(AttrKey::zeroAdvance, 30), std::nullopt);
}

TEST(RunApplication, LinkNotProducedByARunIsGoneOnBothPaths) {
  const Range range(3, 27);
  for (auto apply : {applyReset, applyDiff}) {
    TextStorage storage(staleText());
    // With no runs the target is the bare base, so the stale link on units 10 to 17 has nothing to
    // replace it and must still go.
    apply(storage, {}, range, baseAttributes());
    for (qsizetype i = range.location; i < range.end(); ++i) {
      EXPECT_FALSE(storage.attributesAt(i).contains(AttrKey::link)) << i;
    }
    apply(storage, styleRuns(), range, baseAttributes());
    EXPECT_FALSE(storage.attributesAt(12).contains(AttrKey::link));
    EXPECT_EQ(storage.attributeValue<QString>(AttrKey::link, 21), QStringLiteral("target"));
  }
}

TEST(RunApplication, ReappliedRunsWriteNothingOnTheDiffPath) {
  const Range range(3, 27);
  TextStorage storage(staleText());
  applyDiff(storage, styleRuns(), range, baseAttributes());
  const AttributedString before = storage.attributedString();
  // Every write hangs on the comparison in applyDiff, so a storage already styled signals nothing.
  EXPECT_EQ(countEdits(storage, [&] { applyDiff(storage, styleRuns(), range, baseAttributes()); }), 0);
  EXPECT_EQ(storage.attributedString(), before);
  // A single changed run writes only where it differs.
  std::vector<StyleRun> changed = styleRuns();
  changed[0].attributes = {{AttrKey::kern, 2.0}};
  Range written;
  auto connection = QObject::connect(&storage, &TextStorage::didProcessEditing, [&](TextStorage* s) {
    // The first edit is taken as it stands, so the empty starting range does not enter the union.
    written = written.length ? written.unionWith(s->editedRange()) : s->editedRange();
  });
  applyDiff(storage, changed, range, baseAttributes());
  QObject::disconnect(connection);
  // The changed run covers 0 to 11 and is clipped to start at 3, which leaves nine units. Other
  // runs begin at 5 and 8, so they are written as several pieces and joined here.
  EXPECT_EQ(written, Range(3, 9));
}
