// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/LayoutTestSupport.h"

using namespace nv::platform;
using namespace nv::platform::test;

namespace {

// Every paragraph's range and frame once the whole text is laid out.
std::vector<std::pair<Range, QRectF>> frames(LayoutManager& manager) {
  // Lay out the whole text first, so the frames compared hold real heights and not estimates left
  // from unlaid paragraphs.
  manager.ensureLayout(manager.documentRange());
  std::vector<std::pair<Range, QRectF>> out;
  manager.enumerateFragments(0, {}, [&](LayoutFragment& f) {
    out.emplace_back(f.rangeInElement(), f.layoutFragmentFrame());
    return true;
  });
  return out;
}

}  // namespace

// One long-lived stack takes 120 random edits per seed, and after each its paragraph ranges and
// frames must match those of a new stack given the same text. The edits build on one another, so
// an error in shifting positions would carry into later rounds.
TEST(LayoutPositions, EditedLayoutEqualsAFreshLayoutOfTheFinalText) {
  // CR and LF also come as separate pieces, so joining two pieces can form a CR LF pair. The empty
  // piece turns a replacement into a plain deletion.
  const QString pieces[] = {QStringLiteral("a"),
                            QStringLiteral("\n"),
                            QStringLiteral("\r"),
                            QStringLiteral("\r\n"),
                            QStringLiteral("wrapping words here and there "),
                            QString(),
                            QStringLiteral("\u2029"),
                            QStringLiteral("x\ny\n")};
  for (quint32 seed = 1; seed <= 12; ++seed) {
    quint32 state = seed;
    // Returns a value from 0 to bound - 1, so bound must not be zero; callers pass length + 1 to
    // allow an empty text and the end position. The sequence depends on the seed alone, so the
    // seed and round in a failure message reproduce it.
    const auto next = [&](quint32 bound) { return ((state = state * 1664525u + 1013904223u) >> 8) % bound; };
    QString start;
    for (quint32 i = 0, n = 3 + next(10); i < n; ++i) start += pieces[next(8)] + pieces[next(8)];
    Stack s(start, 120);
    QString removedAll;
    for (int round = 0; round < 120; ++round) {
      // Release a stretch and lay out a window, as a view would, so that kept, released and estimated paragraphs mix.
      const qsizetype released = next(quint32(s.storage.length() + 1));
      // The check closing each round lays out the whole text, so without this release the next
      // edit would meet few unlaid paragraphs.
      s.manager.releaseLayout(Range(released, std::min<qsizetype>(next(40), s.storage.length() - released)));
      s.manager.ensureLayout(Range(next(quint32(s.storage.length() + 1)), next(12)));
      const qsizetype length = s.storage.length();
      const quint32 kind = next(10);
      const qsizetype paragraphStart = s.manager.paragraphAt(next(quint32(length + 1))).location;
      const qsizetype paragraphEnd = s.manager.paragraphAt(paragraphStart).end();
      if (kind == 0 && length > 0) {  // delete everything, then put it back
        removedAll = s.storage.string();
        s.storage.replaceCharacters(Range(0, length), QString());
      } else if (kind == 1 && !removedAll.isEmpty() && length == 0) {
        s.storage.replaceCharacters(Range(0, 0), AttributedString(removedAll, body()));
      } else if (kind == 2) {  // Return at the start, middle or end of a paragraph
        // The factor is 0, 1 or 2 halves: a paragraph from 10 to 21 gives 10, 15 or 21.
        const qsizetype at =
            std::min(length, paragraphStart + qsizetype(next(3)) * (paragraphEnd - paragraphStart) / 2);
        s.storage.replaceCharacters(Range(at, 0), AttributedString(QStringLiteral("\n"), body()));
      } else if (kind == 3) {  // BackSpace at the start, middle or end of a paragraph
        const qsizetype at =
            std::min(length, paragraphStart + qsizetype(next(3)) * (paragraphEnd - paragraphStart) / 2);
        // Just one unit goes, so a CR LF pair can lose one half and leave the other as the
        // terminator.
        if (at > 0) s.storage.replaceCharacters(Range(at - 1, 1), QString());
      } else if (kind == 4 && paragraphStart > 0) {  // CR LF split or joined at a paragraph edge
        // After a CR LF, the "z" goes between the two units and splits them. Otherwise a "\n" goes
        // in at the paragraph's start, which joins a preceding lone CR into one terminator.
        const bool crlf = s.storage.string().mid(paragraphStart - 2, 2) == QStringLiteral("\r\n");
        if (crlf)
          s.storage.replaceCharacters(Range(paragraphStart - 1, 0), AttributedString(QStringLiteral("z"), body()));
        else
          s.storage.replaceCharacters(Range(paragraphStart, 0), AttributedString(QStringLiteral("\n"), body()));
      } else {
        // Kinds 5 to 9 land here, as do the earlier kinds whose condition failed, such as kind 1
        // while there is text.
        const qsizetype at = next(quint32(length + 1));
        const qsizetype removed = std::min<qsizetype>(next(5), length - at);
        s.storage.replaceCharacters(Range(at, removed), AttributedString(pieces[next(8)], body()));
      }
      Stack fresh(s.storage.attributedString(), 120);
      ASSERT_EQ(frames(s.manager), frames(fresh.manager))
          << "seed " << seed << " round " << round << ": " << s.storage.string().toStdString();
      ASSERT_DOUBLE_EQ(s.manager.usedHeight(), fresh.manager.usedHeight());
    }
  }
}

// Releasing layout must not move anything: the total height and the frames below the released
// stretch stay as they were.
TEST(LayoutPositions, ReleasedParagraphsKeepTheirHeightAndLayOutAgain) {
  QString text;
  for (int i = 0; i < 200; ++i) text += QStringLiteral("paragraph %1 with a few words to wrap\n").arg(i);
  Stack s(text, 150);
  s.manager.setRetentionLimit(0);
  s.manager.ensureLayout(s.manager.documentRange());
  const qreal height = s.manager.usedHeight();
  // Paragraph 150 is in the half that stays, but its position rests on the heights of the released
  // paragraphs above it.
  const QRectF frame = s.frame(text.indexOf(u"paragraph 150"));
  // The text has 7690 units, so the cut at 3845 falls inside paragraph 101.
  s.manager.releaseLayout(Range(0, text.size() / 2));
  EXPECT_LT(s.manager.laidOutFragmentCount(), 120);
  EXPECT_DOUBLE_EQ(s.manager.usedHeight(), height);
  EXPECT_EQ(s.frame(text.indexOf(u"paragraph 150")), frame);
  // Checked last, this also shows that reading the height and a frame further down did not lay out
  // the first paragraph again.
  EXPECT_EQ(s.manager.fragmentForLocation(0), nullptr);

  // With a limit, setting the viewport releases the least recently shown, never the viewport.
  s.manager.setRetentionLimit(2000);
  // Fill the layout well past the limit of 2000, so that setting the viewport has something to
  // release.
  s.manager.ensureLayout(s.manager.documentRange());
  const Range shown(text.indexOf(u"paragraph 100"), 400);
  s.manager.setViewportRange(shown);
  EXPECT_LE(s.manager.laidOutLength(), 2000);
  EXPECT_NE(s.manager.fragmentForLocation(shown.location), nullptr);
  EXPECT_DOUBLE_EQ(s.manager.usedHeight(), height);
}

TEST(LayoutPositions, WidthChangeReestimatesUnlaidParagraphs) {
  QString text;
  for (int i = 0; i < 50; ++i) text += QStringLiteral("some words in a row to wrap at a narrow width\n");
  Stack s(text, 2000);
  const qreal wide = s.manager.usedHeight();
  // Each paragraph has 46 units, so this lays out the first few and gives the width change
  // something to discard.
  s.manager.ensureLayout(Range(0, 200));
  s.manager.textContainer().setSize(QSizeF(100, TextContainer::unlimited));
  EXPECT_EQ(s.manager.laidOutFragmentCount(), 0);
  // Nothing is laid out at this point, so the height read here comes from estimates for the new
  // width.
  EXPECT_GT(s.manager.usedHeight(), 2 * wide);  // narrower: more lines estimated
}
