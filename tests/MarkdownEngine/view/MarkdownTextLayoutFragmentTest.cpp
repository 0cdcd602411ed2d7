// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's layout fragment as numbers: the delegate that makes it, the
// code panel outline, highlight and inline-code boxes, callout edges and the
// code-colour test.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>

#include "MarkdownEngine/styling/AttributeKeys.h"
#include "MarkdownEngine/styling/BaseStyle.h"
#include "MarkdownEngine/view/MarkdownLayoutManagerDelegate.h"
#include "MarkdownEngine/view/MarkdownTextLayoutFragment.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/layout/TextMeasure.h"
#include "Platform/text/TextAttachment.h"
#include "tests/support/FragmentPainting.h"
#include "tests/support/LayoutTestSupport.h"

namespace nv {
namespace {

using platform::AttributedString;
using platform::AttrKey;
using platform::Color;
using platform::Range;
using platform::test::body;
using Background = MarkdownTextLayoutFragment::Background;

const Color highlight = Color::srgb(1, 0.9, 0.2);

// A storage and layout manager whose paragraphs are the editor's fragments.
struct Layout : platform::test::Stack {
  // The manager is handed the address of this member, so the delegate has to stay in place for as
  // long as the manager lays text out.
  MarkdownLayoutManagerDelegate delegate;
  // The delegate is set before a test asks for its first fragment, because it decides which class
  // the manager creates and the cast in fragment() depends on that.
  explicit Layout(const AttributedString& text, qreal width = 600) : Stack(text, width) {
    manager.setDelegate(&delegate);
  }
  // The location is a character offset into the whole text, not a paragraph number, and the
  // fragment that covers it comes back. The cast also proves that the delegate was used: a
  // fragment of another class fails the test here.
  MarkdownTextLayoutFragment& fragment(qsizetype location) {
    auto* fragment = dynamic_cast<MarkdownTextLayoutFragment*>(&laidOut(location));
    EXPECT_NE(fragment, nullptr);
    return *fragment;
  }
};

AttributedString text(const QString& string) { return AttributedString(string, body()); }

TEST(MarkdownLayoutManagerDelegate, EditorViewsGetTheBodyMetricsForTheExtraLine) {
  // This stack has no editor view behind its manager, so there is no configuration to take metrics
  // from and the attributes stay empty.
  Layout plain(text(QStringLiteral("one\n")));
  EXPECT_TRUE(plain.fragment(0).extraLineFragmentAttributes().isEmpty());

  NativeTextView view;
  view.baseFont = platform::test::sans(16);
  MarkdownLayoutManagerDelegate delegate;
  view.layoutManager().setDelegate(&delegate);
  view.setString(QStringLiteral("one\n"));
  auto configuration = MarkdownEditorConfiguration::defaults();
  configuration.paragraph.spacingPoints = 11;
  view.setConfiguration(configuration);
  // Changing the configuration does not touch fragments already laid out, as the second half of
  // the test shows. The four characters of "one\n" are therefore invalidated and laid out again
  // before the fragment is fetched, or the 11 points of spacing would not be seen.
  view.layoutManager().invalidateLayout(Range(0, 4));
  view.layoutManager().ensureLayout(Range(0, 0));
  auto* fragment = dynamic_cast<MarkdownTextLayoutFragment*>(view.layoutManager().fragmentForLocation(0));
  ASSERT_NE(fragment, nullptr);
  const auto& extra = fragment->extraLineFragmentAttributes();
  // The expected values come from the same metrics call on the configuration, fed with the natural
  // line height of the view's font and its size of 16, so the test follows the configuration
  // instead of fixing numbers of its own.
  const auto metrics = configuration.paragraph.metrics(naturalLineHeight(view.baseFont), 16);
  EXPECT_EQ(extra.get<QFont>(AttrKey::font), view.baseFont);
  EXPECT_EQ(extra.get<Color>(AttrKey::foregroundColor), configuration.theme.bodyText);
  const auto style = extra.get<platform::ParagraphStyle>(AttrKey::paragraphStyle);
  ASSERT_TRUE(style);
  EXPECT_EQ(style->minimumLineHeight, metrics.lineHeight);
  EXPECT_EQ(style->paragraphSpacing, metrics.spacing);
  EXPECT_EQ(style->paragraphSpacingBefore, 0);

  // New metrics reach the fragments of the next layout; laid-out ones keep theirs.
  configuration.paragraph.spacingPoints = 3;
  view.setConfiguration(configuration);
  // The old fragment must be read before the next invalidation. After it the test fetches a
  // fragment anew and does not use this pointer again.
  EXPECT_EQ(fragment->extraLineFragmentAttributes().get<platform::ParagraphStyle>(AttrKey::paragraphStyle), style);
  view.layoutManager().invalidateLayout(Range(0, 4));
  view.layoutManager().ensureLayout(Range(0, 0));
  const auto* again = view.layoutManager().fragmentForLocation(0);
  EXPECT_EQ(
      again->extraLineFragmentAttributes().get<platform::ParagraphStyle>(AttrKey::paragraphStyle)->paragraphSpacing,
      configuration.paragraph.metrics(naturalLineHeight(view.baseFont), 16).spacing);
}

// Each radius is held between zero and half the shorter side. With a 200 by 10 rectangle the limit
// is 5, so 8 and 30 both become 5; with 6 by 100 it is 3, so 10 becomes 3; and -4 becomes 0, which
// is a square corner. Top and bottom are limited separately, so one pair can be round while the
// other is square.
TEST(MarkdownTextLayoutFragment, RoundedPathClampsItsRadii) {
  struct Case {
    QRectF rect;
    qreal top, bottom;
    qreal expectedTop, expectedBottom;
  };
  const Case cases[] = {
      {QRectF(10, 20, 200, 40), 6, 6, 6, 6},  {QRectF(10, 20, 200, 40), 6, 0, 6, 0},
      {QRectF(10, 20, 200, 40), 0, 0, 0, 0},  {QRectF(10, 20, 200, 10), 8, 30, 5, 5},  // half the height
      {QRectF(10, 20, 6, 100), 10, 10, 3, 3},                                          // half the width
      {QRectF(10, 20, 200, 40), -4, 6, 0, 6},
  };
  for (const Case& c : cases) {
    const QPainterPath path = MarkdownTextLayoutFragment::roundedPath(c.rect, c.top, c.bottom);
    // Rounding only cuts the corners, so the outline must still reach all four sides of the
    // rectangle.
    EXPECT_EQ(path.boundingRect(), c.rect);
    // The outline starts on the top edge where the top-left corner's curve ends.
    EXPECT_EQ(path.elementAt(0).x, c.rect.left() + c.expectedTop);
    EXPECT_EQ(path.elementAt(0).y, c.rect.top());
    // The probe lies 0.2 in from both sides of a corner. A curve of radius r leaves the diagonal
    // free for about 0.29 r on each axis, so even the smallest round corner here, 3, leaves about
    // 0.88 and excludes the probe. A new case with a radius under about 0.7 would need a smaller
    // probe.
    const qreal e = 0.2;
    const auto cornerIn = [&](QPointF corner, QPointF inward) { return path.contains(corner + inward * e); };
    EXPECT_EQ(cornerIn(c.rect.topLeft(), {1, 1}), c.expectedTop == 0);
    EXPECT_EQ(cornerIn(c.rect.topRight(), {-1, 1}), c.expectedTop == 0);
    EXPECT_EQ(cornerIn(c.rect.bottomLeft(), {1, -1}), c.expectedBottom == 0);
    EXPECT_EQ(cornerIn(c.rect.bottomRight(), {-1, -1}), c.expectedBottom == 0);
    // A point just inside the curve's middle: inside for any radius.
    EXPECT_TRUE(path.contains(c.rect.center()));
  }
}

TEST(MarkdownTextLayoutFragment, HighlightBoxesHugTheInkOfEachLine) {
  AttributedString string = text(QStringLiteral("plain ==marked== text\n"));
  // The ten characters are the two opening markers, the six letters of the word and the two
  // closing markers.
  string.addAttribute(attr::markdownBlockBackground(), QVariant::fromValue(highlight), Range(6, 10));
  // The markers are hidden, and the box fits the visible glyphs.
  for (const Range marker : {Range(6, 2), Range(14, 2)})
    string.addAttribute(AttrKey::foregroundColor, QVariant::fromValue(Color::clear()), marker);
  // The attributes are complete before the layout is built, so the fragment is made from the final
  // text.
  Layout layout(string);
  MarkdownTextLayoutFragment& fragment = layout.fragment(0);
  const platform::LineFragment& line = fragment.textLineFragments().front();
  const QPointF origin(30, 50);
  const auto boxes = fragment.blockBackgroundRects(origin);
  ASSERT_EQ(boxes.size(), 1u);
  // Vertically the box hugs the visible glyphs of the whole line ("p" reaches lowest).
  const QRectF ink = platform::textmeasure::inkBounds(string, Range(0, string.length()));
  // The ink bounds count from the baseline, so the baseline has to be found first: the origin,
  // plus the top of the line, plus the glyph origin within the line.
  const qreal baseline = origin.y() + line.typographicBounds().y() + line.glyphOrigin().y();
  // Index 16 is the position just after the last marker. The box therefore spans the whole run
  // from 6 to 16, and the hidden markers still count towards its width.
  const qreal x0 = line.locationForCharacterAtIndex(6).x(), x1 = line.locationForCharacterAtIndex(16).x();
  // The box stands 2 points off the ink on each side, which is why the top moves by 2 while the
  // height grows by 4. The left edge and the width below follow the same rule.
  EXPECT_NEAR(boxes[0].rect.top(), baseline + ink.top() - 2, 1e-6);
  EXPECT_NEAR(boxes[0].rect.height(), ink.height() + 4, 1e-6);
  EXPECT_NEAR(boxes[0].rect.left(), origin.x() + line.typographicBounds().x() + x0 - 2, 1e-6);
  EXPECT_NEAR(boxes[0].rect.width(), x1 - x0 + 4, 1e-6);
  EXPECT_EQ(boxes[0].color, highlight.toQColor());
  // The cache answers the same rectangle.
  EXPECT_EQ(fragment.inkBounds(line), fragment.inkBounds(line));
}

TEST(MarkdownTextLayoutFragment, LinesWithoutVisibleInkGetNoHighlightBox) {
  // The drawing callback paints nothing, so the attachment takes up 10 by 10 points in the line
  // without giving it any glyph ink.
  auto picture = platform::Picture::fromDrawing(QSizeF(10, 10), [](QPainter&, const QRectF&) {});
  auto attachment = std::make_shared<platform::TextAttachment>(platform::TextAttachment{picture, QRectF(0, 0, 10, 10)});
  // The string is taken by value so that the highlight can be added to a copy, and each call lays
  // out its own stack.
  const auto check = [](AttributedString string, Range highlighted) {
    string.addAttribute(attr::markdownBlockBackground(), QVariant::fromValue(highlight), highlighted);
    Layout layout(string);
    EXPECT_TRUE(layout.fragment(0).blockBackgroundRects(QPointF()).empty()) << string.string().toStdString();
  };
  AttributedString hidden = text(QStringLiteral("==x==\n"));
  // Clear text counts as no ink. All five characters before the line feed are hidden, so nothing
  // is left for a box to fit.
  hidden.addAttribute(AttrKey::foregroundColor, QVariant::fromValue(Color::clear()), Range(0, 5));
  check(hidden, Range(0, 5));
  check(platform::TextAttachment::attributedString(attachment, body()), Range(0, 1));
}

TEST(MarkdownTextLayoutFragment, ARunWrappingOverTwoLinesGetsABoxOnEach) {
  const QString words = QStringLiteral("alpha beta gamma delta epsilon zeta eta theta iota kappa");
  // Both kinds of box split a run at line ends in the same way, but differ in height and side
  // padding, so one loop checks both and branches on the key.
  for (const auto key : {attr::markdownBlockBackground(), attr::inlineCodeBackground()}) {
    AttributedString string = text(words + u'\n');
    // The run stops before the line feed, so it covers every wrapped line but not the empty line
    // after it.
    string.addAttribute(key, QVariant::fromValue(highlight), Range(0, words.size()));
    Layout layout(string, 150);
    MarkdownTextLayoutFragment& fragment = layout.fragment(0);
    const auto& lines = fragment.textLineFragments();
    // At least two wrapped lines and the extra line are needed. With three entries, two boxes are
    // expected.
    ASSERT_GE(lines.size(), 3u);
    const bool code = key == attr::inlineCodeBackground();
    const auto boxes = code ? fragment.inlineCodeRects(QPointF()) : fragment.blockBackgroundRects(QPointF());
    ASSERT_EQ(boxes.size(), lines.size() - 1);  // not on the extra line... nor past the run
    // A line the run fills to its end: the box reaches the line's typographic width.
    const QRectF first = lines[0].typographicBounds();
    // A highlight reaches 2 points past the line's right edge, while an inline-code box ends
    // exactly on it.
    EXPECT_NEAR(boxes[0].rect.right(), first.x() + first.width() + (code ? 0 : 2), 1e-6);
    for (size_t i = 0; i < boxes.size(); ++i) {
      const QRectF bounds = lines[i].typographicBounds();
      if (code) {
        const qreal inset = std::round(bounds.height() * 0.16);
        EXPECT_NEAR(boxes[i].rect.top(), bounds.y() + inset, 1e-6);
        EXPECT_NEAR(boxes[i].rect.height(), bounds.height() - 2 * inset, 1e-6);
      } else {
        // A highlight's height depends on the ink of its own line, so only a limit is checked: it
        // starts at most the 2 points of padding above the line.
        EXPECT_GE(boxes[i].rect.top(), bounds.y() - 2);
      }
    }
  }
}

TEST(MarkdownTextLayoutFragment, InlineCodeSpansTheCodeCharacters) {
  AttributedString string = text(QStringLiteral("call `x()` now\n"));
  // The range holds both backticks as well as the code between them: five characters from offset
  // 5, ending at 10.
  string.addAttribute(attr::inlineCodeBackground(), QVariant::fromValue(highlight), Range(5, 5));
  Layout layout(string);
  MarkdownTextLayoutFragment& fragment = layout.fragment(0);
  const platform::LineFragment& line = fragment.textLineFragments().front();
  // The two parts of the origin differ, so a mix-up of the axes would show in the results.
  const auto boxes = fragment.inlineCodeRects(QPointF(7, 9));
  ASSERT_EQ(boxes.size(), 1u);
  const qreal x0 = line.locationForCharacterAtIndex(5).x(), x1 = line.locationForCharacterAtIndex(10).x();
  EXPECT_NEAR(boxes[0].rect.left(), 7 + line.typographicBounds().x() + x0, 1e-6);
  EXPECT_NEAR(boxes[0].rect.width(), x1 - x0, 1e-6);
  const qreal h = line.typographicBounds().height();
  // Equal insets above and below keep the box centred on the line, whatever the rounding does to
  // its height.
  EXPECT_NEAR(boxes[0].rect.center().y(), 9 + line.typographicBounds().center().y(), 1e-6);
  EXPECT_NEAR(boxes[0].rect.height(), h - 2 * std::round(0.16 * h), 1e-6);
}

TEST(MarkdownTextLayoutFragment, CalloutEdgesFollowTheNeighbouringLines) {
  AttributedString string = text(QStringLiteral("> a\n> b\n> c\nafter\n"));
  // The three ranges leave out the line feeds at 3, 7 and 11, so the lines must be joined into one
  // callout across characters that carry no kind.
  string.addAttribute(attr::calloutKind(), QStringLiteral("note"), Range(0, 3));
  string.addAttribute(attr::calloutKind(), QStringLiteral("note"), Range(4, 3));
  string.addAttribute(attr::calloutKind(), QStringLiteral("note"), Range(8, 3));
  Layout layout(string);
  using Edges = MarkdownTextLayoutFragment::CalloutEdges;
  // The first flag is set when the line above is not part of a callout, the second when the line
  // below is not. The paragraph's own kind plays no part: "after" has none, yet the callout line
  // above it clears its first flag.
  EXPECT_EQ(layout.fragment(0).calloutEdges(), (Edges{true, false}));
  EXPECT_EQ(layout.fragment(4).calloutEdges(), (Edges{false, false}));
  EXPECT_EQ(layout.fragment(8).calloutEdges(), (Edges{false, true}));
  EXPECT_EQ(layout.fragment(12).calloutEdges(), (Edges{false, true}));
  // The argument is a location in the whole text. Counted from the start of this four-character
  // paragraph, 4 would already be outside it.
  EXPECT_EQ(layout.fragment(4).callout(4), MarkdownCallout::note);
  EXPECT_FALSE(layout.fragment(4).callout(3));   // the line feed
  EXPECT_FALSE(layout.fragment(4).callout(99));  // past the end

  // A fragment without a storage behind it answers both edges.
  MarkdownTextLayoutFragment loose(platform::TextElement{Range(0, 3), text(QStringLiteral("abc"))}, nullptr);
  EXPECT_EQ(loose.calloutEdges(), (Edges{true, true}));
  EXPECT_FALSE(loose.storageRange());
}

// Every fragment drawn at its frame on white, the container's left edge at x 0.
QImage paint(Layout& layout) { return test::paintFragments(layout.manager, layout.storage.length(), 1); }

TEST(MarkdownTextLayoutFragment, QuoteLinesWithoutAKindGetMutedBarsAndNoTint) {
  // A note line, a quote line beside it without a kind, and the empty line after the final line feed.
  AttributedString string = text(QStringLiteral("> a\n> b\n"));
  // Both lines are quotes, but only the first also gets a kind, so any difference in the drawing
  // comes from the kind alone.
  string.addAttribute(attr::blockquoteLevel(), 1, Range(0, 3));
  string.addAttribute(attr::blockquoteLevel(), 1, Range(4, 3));
  string.addAttribute(attr::calloutKind(), QStringLiteral("note"), Range(0, 3));
  Layout layout(string, 300);
  const QImage image = paint(layout);
  const MarkdownEditorTheme theme = MarkdownEditorTheme::defaults();
  // The frame of the last paragraph also holds the extra line, so its centre is not the middle of
  // the quote line. A row 4 points below its top is used instead.
  const qreal first = layout.frame(0).center().y(), second = layout.frame(4).top() + 4;
  const auto lines = layout.fragment(4).textLineFragments();
  ASSERT_EQ(lines.size(), 2u);  // the second paragraph's line and the extra line
  const qreal extra = layout.frame(4).top() + lines[1].typographicBounds().center().y();

  const QRgb note = theme.color(MarkdownCallout::note).toQColor().rgb(), white = qRgb(255, 255, 255);
  // Column 6 falls inside the bar. Column 290 is near the right end of the 300-point container,
  // clear of bar and text, so it shows only the tint.
  EXPECT_EQ(image.pixel(6, int(first)), note);
  EXPECT_NE(image.pixel(290, int(first)), white);  // the tint
  const QRgb muted = image.pixel(6, int(second));
  EXPECT_NE(muted, white);
  EXPECT_NE(muted, note);
  EXPECT_EQ(image.pixel(290, int(second)), white);
  EXPECT_EQ(image.pixel(6, int(extra)), white);  // nothing on the extra line
}

TEST(MarkdownTextLayoutFragment, CalloutIconSizeFollowsTheKindWord) {
  AttributedString string = text(QStringLiteral("> [!note] x\n> [\n"));
  // The larger font covers just the word "note", at 4 to 7. Asked about the bracket at 2, the
  // fragment must look past "[!" to find 20 and not the bracket's own size.
  string.addAttribute(AttrKey::font, QVariant::fromValue(platform::test::sans(20)), Range(4, 4));
  Layout layout(string);
  EXPECT_DOUBLE_EQ(layout.fragment(0).calloutIconPointSize(2), 20 * 0.95);
  // At the end the text's last character gives the size; without any font, 15.2.
  EXPECT_DOUBLE_EQ(layout.fragment(12).calloutIconPointSize(14), 16 * 0.95);
  Layout bare(AttributedString(QStringLiteral("> [")));
  EXPECT_DOUBLE_EQ(bare.fragment(0).calloutIconPointSize(2), 15.2);
}

TEST(MarkdownTextLayoutFragment, CodeColourMatchesWithinThreeHundredths) {
  const Color plain = PlainTextSyntaxHighlighter().backgroundColor();
  const QColor base = plain.toQColor().toRgb();
  // Only the red part is moved: 0.02 stays within the tolerance, 0.031 lies just beyond it.
  const auto shifted = [&](double by) { return Color::srgb(double(base.redF()) - by, base.greenF(), base.blueF(), 1); };
  AttributedString string = text(QStringLiteral("code\nnext\n"));
  string.addAttribute(AttrKey::backgroundColor, QVariant::fromValue(shifted(0.02)), Range(0, 5));
  string.addAttribute(AttrKey::backgroundColor, QVariant::fromValue(shifted(0.031)), Range(5, 5));
  // A view that is not the editor's compares with the plain highlighter's colour.
  Layout layout(string);
  EXPECT_TRUE(layout.fragment(0).matchesCodeBackground(plain));
  EXPECT_TRUE(layout.fragment(0).isCodeBlockParagraph());
  EXPECT_FALSE(layout.fragment(5).isCodeBlockParagraph());
  // Offset 4 is the line feed, which carries the colour too. Offset 10 is the length of the text
  // and -1 lies before it; both answer false.
  EXPECT_TRUE(layout.fragment(0).hasCodeBackground(4, string));
  EXPECT_FALSE(layout.fragment(0).hasCodeBackground(10, string));
  EXPECT_FALSE(layout.fragment(0).hasCodeBackground(-1, string));
}

TEST(MarkdownTextLayoutFragment, CharacterPointsSitOnTheBaseline) {
  Layout layout(text(QStringLiteral("first\nsecond line\n")));
  MarkdownTextLayoutFragment& fragment = layout.fragment(6);
  const platform::LineFragment& line = fragment.textLineFragments().front();
  // Location 8 counts from the start of the text. The paragraph starts at 6, so this is index 2
  // within its line.
  const auto point = fragment.characterPoint(8, QPointF(3, 100));
  ASSERT_TRUE(point);
  EXPECT_NEAR(point->point.x(), 3 + line.typographicBounds().x() + line.locationForCharacterAtIndex(2).x(), 1e-6);
  EXPECT_NEAR(point->point.y(), 100 + line.typographicBounds().y() + line.glyphOrigin().y(), 1e-6);
  EXPECT_EQ(point->lineHeight, line.typographicBounds().height());
  EXPECT_FALSE(fragment.characterPoint(5, QPointF()));  // before the fragment
  // Unlike characterPoint, lineRect counts from the start of the paragraph, so 2 is valid here,
  // while 40 is past its twelve characters.
  const auto rect = fragment.lineRect(2, QPointF(3, 100));
  ASSERT_TRUE(rect);
  EXPECT_EQ(rect->height(), line.typographicBounds().height());
  EXPECT_FALSE(fragment.lineRect(40, QPointF()));
  EXPECT_TRUE(fragment.selectedNonEmptyRanges().isEmpty());  // no view
}

}  // namespace
}  // namespace nv
