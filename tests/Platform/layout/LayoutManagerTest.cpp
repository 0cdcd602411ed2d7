// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/LayoutTestSupport.h"

using namespace nv::platform;
using namespace nv::platform::test;

namespace {

using Opt = LayoutManager::EnumerationOption;

// Starts of the fragments an enumeration visits, with their states.
std::vector<std::pair<qsizetype, LayoutFragment::State>> visited(LayoutManager& manager, qsizetype from,
                                                                 LayoutManager::EnumerationOptions options,
                                                                 int limit = 100) {
  std::vector<std::pair<qsizetype, LayoutFragment::State>> out;
  manager.enumerateFragments(from, options, [&](LayoutFragment& f) {
    out.emplace_back(f.rangeInElement().location, f.state());
    // Returning false ends the enumeration. The fragment has been recorded by then, so a limit of
    // 4 gives four entries, not three.
    return int(out.size()) < limit;
  });
  return out;
}

// Hides the paragraphs whose text starts with "#".
class HideHashes : public ElementFilter {
 public:
  // True keeps the paragraph in the layout; false hides it.
  bool shouldEnumerate(const TextElement& element) override {
    return !element.attributedString.string().startsWith(u'#');
  }
};

constexpr auto Laid = LayoutFragment::State::layoutAvailable;
constexpr auto None = LayoutFragment::State::none;

}  // namespace

TEST(LayoutManager, EmptyDocumentHasNoFragment) {
  // The braces matter: with QString() this line would declare a function instead of a Stack.
  Stack s(QString{});
  s.manager.ensureLayout(s.manager.documentRange());
  EXPECT_EQ(s.manager.laidOutFragmentCount(), 0);
  // Even after layout has been ensured, a lookup in an empty text gives null, which callers have
  // to expect.
  EXPECT_EQ(s.manager.fragmentForLocation(0), nullptr);
  EXPECT_TRUE(visited(s.manager, 0, Opt::ensuresLayout).empty());
}

TEST(LayoutManager, LaysOutOnlyWhatIsAskedOnAHugeText) {
  // About 10 MB of UTF-16 in 100 000 paragraphs.
  QString text;
  // 49 letters and the terminator make 50 units, so paragraph n starts at 50 * n in all the
  // offsets below.
  const QString paragraph = QString(49, u'x') + u'\n';
  text.reserve(paragraph.size() * 100'000);
  for (int i = 0; i < 100'000; ++i) text += paragraph;
  Stack s(text);
  EXPECT_EQ(s.manager.laidOutFragmentCount(), 0);
  // Runs from 250003 to 252453, from inside paragraph 5000 to inside paragraph 5049. Paragraphs
  // touched only in part are laid out whole, which makes 50.
  s.manager.ensureLayout(Range(50 * 5000 + 3, 50 * 49));
  EXPECT_EQ(s.manager.laidOutFragmentCount(), 50);
  // Without ensuring layout, unlaid paragraphs come as placeholders and lay nothing out.
  const auto around = visited(s.manager, 50 * 4998, {}, 4);
  EXPECT_EQ(around, (std::vector<std::pair<qsizetype, LayoutFragment::State>>{
                        {50 * 4998, None}, {50 * 4999, None}, {50 * 5000, Laid}, {50 * 5001, Laid}}));
  // Starts in the middle of paragraph 5001: a reverse walk begins with the paragraph that holds
  // the location and then goes up.
  const auto back = visited(s.manager, 50 * 5001 + 7, Opt::reverse, 3);
  EXPECT_EQ(back, (std::vector<std::pair<qsizetype, LayoutFragment::State>>{
                      {50 * 5001, Laid}, {50 * 5000, Laid}, {50 * 4999, None}}));
  EXPECT_EQ(s.manager.laidOutFragmentCount(), 50);
  // Hit testing sees only laid-out paragraphs.
  const QRectF first = s.manager.fragmentForLocation(50 * 5000)->layoutFragmentFrame();
  EXPECT_EQ(s.manager.fragmentForPoint(first.center())->rangeInElement().location, 50 * 5000);
  // Sixty line heights down is past the fifty laid-out paragraphs, so nothing is hit there.
  EXPECT_EQ(s.manager.fragmentForPoint(QPointF(1, first.top() + 60 * first.height())), nullptr);
  EXPECT_EQ(s.manager.fragmentForLocation(50 * 4999), nullptr);
}

TEST(LayoutManager, EnumerationWithLayoutGoesBothWays) {
  Stack s(QStringLiteral("a\nbb\nccc\n"));
  // The paragraphs start at 0, 2 and 5. Location 3 is inside "bb", so the walk begins at 2 and
  // leaves the first paragraph without layout for the reverse walk to fill in.
  const auto forward = visited(s.manager, 3, Opt::ensuresLayout);
  EXPECT_EQ(forward, (std::vector<std::pair<qsizetype, LayoutFragment::State>>{{2, Laid}, {5, Laid}}));
  // The end of the text, 9, starts no paragraph here; going backwards from it begins with the last
  // one, at 5.
  const auto reverse = visited(s.manager, s.storage.length(), Opt::ensuresLayout | Opt::reverse);
  EXPECT_EQ(reverse, (std::vector<std::pair<qsizetype, LayoutFragment::State>>{{5, Laid}, {2, Laid}, {0, Laid}}));
  // Laid out upwards from a laid-out paragraph: frames stay contiguous.
  EXPECT_DOUBLE_EQ(s.frame(0).bottom(), s.frame(2).top());
  EXPECT_DOUBLE_EQ(s.frame(2).bottom(), s.frame(5).top());
}

TEST(LayoutManager, UnlaidParagraphsTakeTheEstimateAndLaidOnesSitFlush) {
  QString text;
  for (int i = 0; i < 20; ++i) text += QStringLiteral("line\n");
  Stack s(text);
  // Each "line\n" has 5 units, so paragraph n starts at 5 * n, and twenty estimates of 10 give the
  // used height of 200 before anything is laid out.
  s.manager.setHeightEstimateProvider([](Range) { return std::optional<qreal>(10.0); });
  EXPECT_DOUBLE_EQ(s.manager.usedHeight(), 200);
  EXPECT_DOUBLE_EQ(s.frame(50).top(), 100);  // ten estimated paragraphs above
  const qreal h = s.frame(50).height();
  EXPECT_DOUBLE_EQ(s.frame(55).top(), s.frame(50).bottom());  // after: flush below
  const QRectF before = s.frame(45);
  EXPECT_DOUBLE_EQ(before.bottom(), s.frame(50).top());  // before: flush above
  // Paragraph 9 has now been measured too: nine estimates above it make 90, and its own height h
  // replaces the tenth.
  EXPECT_DOUBLE_EQ(s.frame(50).top(), 90 + h);
  // Paragraph 16 has sixteen above it: 9, 10 and 11 are measured and the other thirteen are
  // estimates, hence 3 * h + 130.
  EXPECT_DOUBLE_EQ(s.frame(80).top(), 3 * h + 130);
  // Paragraph 16 is measured by the line above, which leaves sixteen estimates.
  EXPECT_DOUBLE_EQ(s.manager.usedHeight(), 4 * h + 160);
  EXPECT_EQ(s.manager.paragraphAtY(s.frame(50).bottom() + 1), Range(55, 5));
  EXPECT_EQ(s.manager.paragraphAtY(s.frame(50).top() - 1), Range(45, 5));
}

TEST(LayoutManager, WholeTextEstimatesAndRestylesFollowEveryParagraphAcrossChunks) {
  // Hundreds of paragraphs of varied lengths and terminators: the walks over
  // the whole table must hand each paragraph its own range.
  QString text;
  std::vector<Range> paragraphs;
  const QString terminators[] = {QStringLiteral("\n"), QStringLiteral("\r\n"), QStringLiteral("\r"),
                                 QString(QChar(0x2029))};
  for (int i = 0; i < 500; ++i) {
    const qsizetype start = text.size();
    // Zero to six letters and one of four terminators. A "\r" is always followed by a paragraph
    // that ends in U+2029, so an empty paragraph never puts "\n" right after "\r", which would
    // merge two terminators into one.
    text += QString(i % 7, u'a') + terminators[i % 4];
    paragraphs.emplace_back(start, text.size() - start);
  }
  Stack s(text);
  s.laidOut(paragraphs[300].location);  // a measured paragraph keeps its height
  const qreal measured = s.manager.paragraphFrame(paragraphs[300].location).height();
  std::vector<Range> asked;
  // The provider is asked at once, while it is being set, for each paragraph without a measured
  // height; the comparison with `unlaid` relies on this.
  s.manager.setHeightEstimateProvider([&](Range paragraph) {
    asked.push_back(paragraph);
    // Depends on both place and length, so that a wrong range shows as a wrong height. The first
    // three paragraphs, (0, 1), (1, 3) and (4, 3), get 1, 4 and 7.
    return std::optional<qreal>(paragraph.location % 5 + paragraph.length);
  });
  std::vector<Range> unlaid = paragraphs;
  // Paragraph 300 has been measured and is therefore not asked about.
  unlaid.erase(unlaid.begin() + 300);
  EXPECT_EQ(asked, unlaid);
  qreal top = 0;
  for (size_t i = 0; i < paragraphs.size(); ++i) {
    const Range p = paragraphs[i];
    const qreal height = i == 300 ? measured : qreal(p.location % 5 + p.length);
    EXPECT_EQ(s.manager.paragraphFrame(p.location), QRectF(0, top, 600, height)) << i;
    // Tops are summed up here independently, so one wrong height would shift every frame after it.
    top += height;
  }
  EXPECT_DOUBLE_EQ(s.manager.usedHeight(), top);
  // Restyling the whole text drops every fragment and estimates each paragraph again.
  s.laidOut(paragraphs[450].location);
  // Cleared before the restyle, so the final comparison also shows that the restyle itself did not
  // call the provider: the three recorded calls come from reestimateHeights.
  asked.clear();
  s.storage.addAttribute(AttrKey::foregroundColor, QVariant::fromValue(Color::whiteColor()), Range(0, text.size()));
  EXPECT_EQ(s.manager.laidOutFragmentCount(), 0);
  // The range reaches from the start of paragraph 10 to the end of paragraph 12 and must not spill
  // over into paragraph 13.
  s.manager.reestimateHeights(Range(paragraphs[10].location, paragraphs[12].end() - paragraphs[10].location));
  EXPECT_EQ(asked, (std::vector<Range>{paragraphs[10], paragraphs[11], paragraphs[12]}));
}

TEST(LayoutManager, EditsDropOnlyTheTouchedParagraphs) {
  Stack s(QStringLiteral("aaa\nbbb\nccc\nddd\n"));
  s.manager.ensureLayout(s.manager.documentRange());
  const QRectF third = s.frame(8);
  // The paragraphs start at 0, 4, 8 and 12. This pointer has to survive an edit further up, with
  // its range moved from 12 to 14 by the two inserted letters.
  LayoutFragment* fourth = s.manager.fragmentForLocation(12);
  int invalidated = 0;
  QObject::connect(&s.manager, &LayoutManager::layoutInvalidated, [&](Range) { ++invalidated; });
  s.storage.replaceCharacters(Range(5, 0), QStringLiteral("XY"));  // typing inside "bbb"
  EXPECT_EQ(s.manager.fragmentForLocation(4), nullptr);
  EXPECT_EQ(s.manager.laidOutFragmentCount(), 3);
  EXPECT_EQ(s.manager.fragmentForLocation(14), fourth);  // kept, offsets shifted
  EXPECT_EQ(fourth->rangeInElement(), Range(14, 4));
  // The edited paragraph has lost its layout but still takes up its former height, so the third
  // one has not moved.
  EXPECT_EQ(s.manager.fragmentForLocation(10)->layoutFragmentFrame(), third);
  EXPECT_EQ(invalidated, 1);

  // An attribute-only announcement drops the layout there.
  s.storage.edited(TextStorage::EditedAttributes, Range(0, 2), 0);
  EXPECT_EQ(s.manager.fragmentForLocation(0), nullptr);
  EXPECT_NE(s.manager.fragmentForLocation(10), nullptr);

  // Joining two paragraphs drops both; appending after the final terminator drops the last.
  s.storage.replaceCharacters(Range(13, 1), QString());  // "ccc" + "ddd"
  EXPECT_EQ(s.manager.fragmentForLocation(10), nullptr);
  s.manager.ensureLayout(s.manager.documentRange());
  const qsizetype last = s.storage.length() - 1;
  // A text that ends in a terminator has an empty extra line after it, which belongs to the last
  // fragment.
  EXPECT_EQ(s.manager.fragmentForLocation(last)->textLineFragments().size(), 2u);  // with the extra line
  // The new letter starts a paragraph of its own. The last fragment's text stays the same, but its
  // extra line is no longer right, so it has to go.
  s.storage.replaceCharacters(Range(s.storage.length(), 0), QStringLiteral("e"));
  EXPECT_EQ(s.manager.fragmentForLocation(last), nullptr);
}

// Writing back the attributes a laid-out paragraph has (a restyle's reset
// and rewrite) keeps its layout, and that layout is the one a fresh layout
// gives; any real change, or an announcement in the same batch, drops it.
TEST(LayoutManager, AttributesWrittenBackUnchangedKeepTheLayout) {
  Stack s(QStringLiteral("plain words here\nbold words here\nlast\n"));
  QFont large = sans(30);
  large.setBold(true);
  const AttributeDict bold{{AttrKey::font, large}};
  // The second paragraph starts at 17 and the third at 33; Range(17, 4) is the word "bold".
  s.storage.addAttributes(bold, Range(17, 4));
  s.manager.ensureLayout(s.manager.documentRange());
  LayoutFragment* first = s.manager.fragmentForLocation(0);
  LayoutFragment* second = s.manager.fragmentForLocation(17);
  const qreal plainHeight = first->layoutFragmentFrame().height();
  const auto rewrite = [&](Range range) {
    // Inside the batch the bold word is plain for a moment. The layout can be kept because the
    // attributes are the old ones again when the batch ends.
    s.storage.beginEditing();
    s.storage.setAttributes(body(), range);
    s.storage.removeAttribute(AttrKey::link, range);
    // The intersection keeps the bold within the range being rewritten; for Range(0, 33) it is the
    // whole word.
    s.storage.addAttributes(bold, Range(17, 4).intersection(range));
    s.storage.endEditing();
  };
  int invalidated = 0;
  QObject::connect(&s.manager, &LayoutManager::layoutInvalidated, [&](Range) { ++invalidated; });
  rewrite(Range(0, 33));
  EXPECT_EQ(invalidated, 1);  // still announced: the view repaints what it shows
  ASSERT_EQ(s.manager.fragmentForLocation(0), first);
  ASSERT_EQ(s.manager.fragmentForLocation(17), second);
  // A copy, because the fragment's layout is dropped two steps later; `second` must not be used
  // after that.
  const std::vector<TypesetLine> kept = second->typesetParagraph()->lines;
  const QRectF keptFrame = second->layoutFragmentFrame();
  // An empty range still names a paragraph: the one that holds location 17.
  s.manager.invalidateLayout(Range(17, 0));
  EXPECT_EQ(s.laidOut(17).typesetParagraph()->lines, kept);
  EXPECT_EQ(s.frame(17), keptFrame);

  // A changed run drops only its paragraph.
  s.storage.addAttributes(bold, Range(0, 5));
  EXPECT_EQ(s.manager.fragmentForLocation(0), nullptr);
  EXPECT_NE(s.manager.fragmentForLocation(17), nullptr);
  EXPECT_GT(s.frame(0).height(), plainHeight);

  // Written back together with an announcement, the layout goes as announced.
  s.manager.ensureLayout(s.manager.documentRange());
  s.storage.beginEditing();
  s.storage.addAttributes(bold, Range(17, 4));
  s.storage.edited(TextStorage::EditedAttributes, Range(33, 1), 0);
  s.storage.endEditing();
  EXPECT_EQ(s.manager.fragmentForLocation(17), nullptr);
  EXPECT_EQ(s.manager.fragmentForLocation(33), nullptr);
}

// Two far paragraphs restyled in one batch drop their own layouts; the
// laid-out paragraphs between them keep theirs.
TEST(LayoutManager, FarAttributeEditsInOneBatchDropOnlyTheirParagraphs) {
  QString text;
  for (int i = 0; i < 40; ++i) text += QStringLiteral("p\n");
  Stack s(text);
  s.manager.ensureLayout(s.manager.documentRange());
  const AttributeDict large{{AttrKey::font, sans(30)}};
  s.storage.beginEditing();
  s.storage.addAttributes(large, Range(2, 1));   // paragraph 1
  s.storage.addAttributes(large, Range(76, 1));  // paragraph 38
  s.storage.endEditing();
  EXPECT_EQ(s.manager.fragmentForLocation(2), nullptr);
  EXPECT_EQ(s.manager.fragmentForLocation(76), nullptr);
  // Units 74 and 78 are the paragraphs on either side of the second edit, and 0 and 4 those around
  // the first.
  for (const qsizetype kept : {0, 4, 40, 74, 78}) EXPECT_NE(s.manager.fragmentForLocation(kept), nullptr) << kept;
}

TEST(LayoutManager, ARelaidParagraphMovesEverythingBelow) {
  QString text;
  for (int i = 0; i < 6; ++i) text += QStringLiteral("p\n");
  Stack s(text);
  s.manager.ensureLayout(Range(0, 8));   // paragraphs 0..3
  // An empty range lays out the paragraph at its location. Paragraph 4, at unit 8, stays without
  // layout as the gap.
  s.manager.ensureLayout(Range(10, 0));  // paragraph 5 after a gap
  const qreal gapTop = s.frame(10).top();
  const qreal h = s.frame(2).height();
  ParagraphStyle tall;
  tall.minimumLineHeight = h + 30;
  s.storage.addAttribute(AttrKey::paragraphStyle, QVariant::fromValue(tall), Range(2, 2));
  // The restyle dropped this paragraph's layout; its new height counts only once it is laid out
  // again.
  s.manager.ensureLayout(Range(2, 0));
  EXPECT_DOUBLE_EQ(s.frame(2).height(), h + 30);
  // One paragraph of height h and one of h + 30 lie above.
  EXPECT_DOUBLE_EQ(s.frame(4).top(), 2 * h + 30);  // moved with it
  EXPECT_DOUBLE_EQ(s.frame(6).top(), 3 * h + 30);
  EXPECT_EQ(s.manager.fragmentForLocation(8), nullptr);
  EXPECT_DOUBLE_EQ(s.frame(10).top(), gapTop + 30);  // beyond the unlaid paragraph too: y follows text order
}

TEST(LayoutManager, FilteredParagraphsDisappear) {
  Stack s(QStringLiteral("a\n#b\n#c\nd\n"));
  HideHashes filter;
  s.manager.setElementFilter(&filter);
  // The paragraphs start at 0, 2, 5 and 8, and the two in the middle are hidden.
  s.manager.ensureLayout(s.manager.documentRange());
  EXPECT_EQ(s.manager.laidOutFragmentCount(), 2);
  EXPECT_EQ(s.manager.fragmentForLocation(3), nullptr);
  EXPECT_DOUBLE_EQ(s.frame(0).bottom(), s.frame(8).top());  // hidden ones take no height
  // An enumeration that starts in a hidden paragraph goes on to the next visible one in its
  // direction: from 2 forwards to 8, from 6 backwards to 0.
  EXPECT_EQ(visited(s.manager, 2, {}), (std::vector<std::pair<qsizetype, LayoutFragment::State>>{{8, Laid}}));
  EXPECT_EQ(visited(s.manager, 6, Opt::reverse), (std::vector<std::pair<qsizetype, LayoutFragment::State>>{{0, Laid}}));
  int segments = 0;
  // Range(2, 6) covers exactly the two hidden paragraphs. The callback counts and returns true, so
  // it would see every segment there.
  s.manager.enumerateSegments(Range(2, 6), LayoutManager::SegmentType::standard, {},
                              [&](Range, QRectF, qreal) { return ++segments, true; });
  EXPECT_EQ(segments, 0);
  // Hit testing at the boundary finds the visible neighbour.
  EXPECT_EQ(s.manager.fragmentForPoint(QPointF(0, s.frame(8).top()))->rangeInElement().location, 8);
}

TEST(LayoutManager, DelegateMakesFragmentsAndContainerWidthDropsLayout) {
  // Adds nothing of its own; the cast below uses the type to prove that the manager works with the
  // delegate's object.
  struct Tagged : LayoutFragment {
    using LayoutFragment::LayoutFragment;
  };
  struct Delegate : LayoutManagerDelegate {
    int made = 0;
    std::unique_ptr<LayoutFragment> makeFragment(const TextElement& element, LayoutManager& manager) override {
      ++made;
      auto fragment = std::make_unique<Tagged>(element, &manager);
      ParagraphStyle extra;
      extra.minimumLineHeight = 50;
      // Set before the fragment is handed over, so the first layout already gives the extra line
      // its 50 pt.
      fragment->setExtraLineFragmentAttributes(withStyle(body(), extra));
      return fragment;
    }
  } delegate;
  Stack s(QStringLiteral("x\n"));
  s.manager.setDelegate(&delegate);
  LayoutFragment& fragment = s.laidOut(0);
  EXPECT_NE(dynamic_cast<Tagged*>(&fragment), nullptr);
  ASSERT_EQ(fragment.textLineFragments().size(), 2u);
  const LineFragment& extra = fragment.textLineFragments()[1];
  EXPECT_TRUE(extra.isExtraLine());
  EXPECT_DOUBLE_EQ(extra.typographicBounds().height(), 50);
  EXPECT_DOUBLE_EQ(extra.typographicBounds().y(), fragment.textLineFragments()[0].typographicBounds().bottom());
  EXPECT_DOUBLE_EQ(fragment.layoutFragmentFrame().height(), extra.typographicBounds().bottom());
  // A new width can break every line differently, so all layout goes at once.
  s.manager.textContainer().setSize(QSizeF(300, TextContainer::unlimited));
  EXPECT_EQ(s.manager.laidOutFragmentCount(), 0);
  EXPECT_DOUBLE_EQ(s.frame(0).width(), 300);
  // One call for the first layout and one after the width change: the dropped fragment is made
  // anew, not reused.
  EXPECT_EQ(delegate.made, 2);
}

TEST(LayoutManager, KeptFragmentsAgreeWithAFreshLayoutAfterRandomEdits) {
  // Paragraphs of varied heights so that a fragment kept at a wrong offset shows.
  const QString pieces[] = {QStringLiteral("a"),     QStringLiteral("\n"),   QStringLiteral("\r"),
                            QStringLiteral("\r\n"),  QStringLiteral("xyz "), QString(),
                            QStringLiteral("\u2029")};
  Stack s(QStringLiteral("one\ntwo\r\nthree\rfour\n\nsix"));
  // A fixed seed gives the same edits on each run, so a failing round can be repeated.
  quint32 seed = 7;
  const auto next = [&](quint32 bound) {
    // Unsigned arithmetic wraps by definition. The low eight bits are dropped and the rest is
    // reduced to 0 up to bound - 1, so the bound must not be zero.
    return (seed = seed * 1664525u + 1013904223u) >> 8 == 0 ? 0 : (seed >> 8) % bound;
  };
  for (int round = 0; round < 300; ++round) {
    // Lays out a small random stretch each round, so that edits meet a mixture of laid-out and
    // unlaid paragraphs.
    s.manager.ensureLayout(Range(next(quint32(s.storage.length() + 1)), next(8)));
    const qsizetype at = next(quint32(s.storage.length() + 1));
    // Cut at the end of the text to keep the range valid; when `at` is the length itself, the edit
    // appends.
    const qsizetype length = std::min<qsizetype>(next(4), s.storage.length() - at);
    if (next(4) == 0) {
      ParagraphStyle style;
      style.minimumLineHeight = 20 + next(20);
      s.storage.addAttribute(AttrKey::paragraphStyle, QVariant::fromValue(style), Range(at, length));
    } else {
      // An empty piece makes this a pure deletion, and a "\n" put after a "\r" joins two
      // terminators into one.
      s.storage.replaceCharacters(Range(at, length), pieces[next(7)]);
    }
    // The reference: the same text and attributes with no history of edits.
    Stack fresh(s.storage.attributedString());
    bool agree = true;
    s.manager.enumerateFragments(0, {}, [&](LayoutFragment& kept) {
      if (kept.state() != LayoutFragment::State::layoutAvailable) return true;
      const Range r = kept.rangeInElement();
      LayoutFragment& expected = fresh.laidOut(r.location);
      // Tops are not compared, since they rest on the heights of unlaid paragraphs above, which
      // can differ between the two stacks.
      agree = expected.rangeInElement() == r && kept.textElement() == expected.textElement() &&
              kept.layoutFragmentFrame().height() == expected.layoutFragmentFrame().height() &&
              kept.textLineFragments().size() == expected.textLineFragments().size();
      return agree;
    });
    ASSERT_TRUE(agree) << "round " << round << ": " << s.storage.string().toStdString();
  }
}

// Keys typed into one long line, each with its restyle, lay out again only
// the pieces around them: the others keep their lines (and move), and the
// text breaks as a fresh layout of the same text breaks it up to the keys.
TEST(LayoutManager, KeysInALongLineKeepItsOtherPieces) {
  QString line;
  while (line.size() < 60000) line += QStringLiteral("lorem ipsum dolor sit amet consectetur adipiscing ");
  Stack s(line + QStringLiteral("\nnext\n"), 500);
  const TypesetParagraph& before = *s.laidOut(0).typesetParagraph();
  // The edits go into piece 3, which must be neither the first nor the last for the comparisons
  // below to mean anything.
  ASSERT_GT(before.pieces.size(), 4u);
  // Copies, since the edits below replace the paragraph's layout; `at` is worked out before them
  // for the same reason.
  const auto firstLines = before.pieces.front().lines;
  const auto lastLines = before.pieces.back().lines;
  const qsizetype at = before.pieces[3].start + 10;
  const AttributeDict large{{AttrKey::font, sans(30)}};
  for (int key = 0; key < 3; ++key) {
    s.storage.replaceCharacters(Range(at + key, 0), QStringLiteral("x"));
    // Each key restyles all the letters typed so far: Range(at, 1), then 2, then 3.
    s.storage.addAttributes(large, Range(at, key + 1));
  }
  s.storage.replaceCharacters(Range(at + 100, 4), QString());
  const TypesetParagraph& after = *s.laidOut(0).typesetParagraph();
  EXPECT_EQ(after.pieces.front().lines, firstLines);
  EXPECT_EQ(after.pieces.back().lines, lastLines);
  // Three letters typed and four characters deleted move the last piece back by one; its end must
  // still meet the terminator, which belongs to no piece.
  EXPECT_EQ(after.pieces.back().start + after.pieces.back().length, s.storage.string().indexOf(u'\n'));

  TextStorage fresh(s.storage.attributedString());
  LayoutManager manager;
  manager.textContainer().setSize(QSizeF(500, TextContainer::unlimited));
  manager.setTextStorage(&fresh);
  // Lays out the long paragraph only.
  manager.ensureLayout(Range(0, 0));
  const TypesetParagraph& alone = *manager.fragmentForLocation(0)->typesetParagraph();
  // Stops before the typed letters: beyond them, kept pieces may break at other places than a
  // fresh layout would.
  for (size_t i = 0; i < alone.lines.size() && alone.lines[i].characterRange.end() < at; ++i)
    EXPECT_EQ(alone.lines[i], after.lines[i]) << i;
  // The large letters raised their line.
  const auto typed = std::find_if(after.lines.begin(), after.lines.end(),
                                  [&](const TypesetLine& l) { return l.characterRange.contains(at); });
  // Must hold before the iterator is dereferenced.
  ASSERT_NE(typed, after.lines.end());
  EXPECT_GT(typed->typographicBounds.height(), after.lines.front().typographicBounds.height());

  // Dropped and laid out again with nothing changed, it keeps that very layout.
  s.manager.invalidateLayout(Range(0, 0));
  EXPECT_EQ(s.laidOut(0).typesetParagraph(), &after);
}
