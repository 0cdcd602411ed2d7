// SPDX-License-Identifier: GPL-3.0-or-later
// A document of nested lists, a renumbered ordered list, tasks, a rule,
// blank lines and a highlighted code block, styled by the restyle and drawn
// in a real window: bullets, display numbers, task boxes, the strike-through,
// the rule, short blank lines and the code look. Real keys then put the caret
// on a task's source, which shows as typed.
#include <QGuiApplication>
#include <QImage>
#include <QMainWindow>
#include <QPainter>

#include "MarkdownEngine/configuration/MarkdownEditorConfiguration.h"
#include "MarkdownEngine/styling/AttributeKeys.h"
#include "MarkdownEngine/styling/BaseStyle.h"
#include "MarkdownEngine/styling/RestyleRanges.h"
#include "MarkdownEngine/styling/TaskCheckbox.h"
#include "MarkdownEngine/syntax/tokens/DocumentParseState.h"
#include "MarkdownEngine/syntax/tokens/MarkdownTokenizer.h"
#include "MarkdownEngine/view/MarkdownLayoutManagerDelegate.h"
#include "MarkdownEngine/view/MarkdownTextLayoutFragment.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/text/TextUtil.h"
#include "tests/support/BuiltInTestSupport.h"
#include "tests/support/FragmentPainting.h"
#include "tests/support/PlainViewWindow.h"
#include "tests/support/TextViewFixture.h"
#include "tests/support/WindowScreenshot.h"

namespace nv {
namespace {

using platform::AttrKey;
using platform::Color;
using platform::ParagraphStyle;
using platform::Range;

// Runs the restyle by hand on a plain text view and checks the outcome twice: as attributes in the
// text storage, and as pixels in an image painted from the layout fragments. SetUp fills the
// configuration, shows the view and restyles the whole document, so every test starts from styled
// text. Places are found by searching the source string, which holds only while the view's text
// stays unedited. A test that resets attributes or moves the caret has to call restyle again
// before it reads the new look.
const Color keyword = Color::srgb(0.8, 0.1, 0.1);

// Colours the first word of the code red and lays a light panel under it.
class TestHighlighter : public SyntaxHighlighter {
 public:
  QFont codeFont(double size) override { return QFont(QStringLiteral("DejaVu Sans Mono"), int(size)); }
  Color backgroundColor() override { return Color::srgb(0.9, 0.93, 0.97); }
  std::optional<platform::AttributedString> highlight(const QString& code,
                                                      const std::optional<QString>& language) override {
    // An empty optional compares unequal to a string, so a fence without a language is turned down
    // here as well.
    if (language != QStringLiteral("js")) return std::nullopt;
    platform::AttributedString text(code);
    // The text before the first space is coloured: in "let x = 1" the space is at 3, so the range
    // covers "let". The code has to contain a space, as its index is used as the length.
    text.addAttribute(AttrKey::foregroundColor, QVariant::fromValue(keyword), Range(0, code.indexOf(u' ')));
    return text;
  }
  std::optional<QString> appearanceDidChangeNotification() const override { return std::nullopt; }
};

QString listsDocument() {
  return QStringLiteral(
      "Things to do\n"
      "- apples\n"
      "\t- green ones\n"
      "\t\t- tabbed deep\n"
      "    - spaced deep\n"
      "\n"
      "1. one\n"
      "1. two\n"
      "1. three\n"
      "\n"
      "- [x] done task\n"
      "- [ ] open task\n"
      "\n"
      "---\n"
      "\n"
      "```js\n"
      "let x = 1\n"
      "```\n"
      "end\n");
}

// Holds one view, its parse state and the base style across a test, with helpers that turn a
// source offset into attributes, a fragment or a place in the painted image.
class ListsAndBlocksWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    configuration.extensions = test::builtInExtensions();
    configuration.services.syntaxHighlighter = std::make_shared<TestHighlighter>();
    // Far enough below 1 that the blank-line check can tell a shortened line from a full one.
    configuration.paragraph.blankLineFactor = 0.5;
    registry = ExtensionRegistry(configuration.extensions,
                                 DirectiveRegistry(configuration.directives, configuration.directiveSettings));
    view = new NativeTextView;
    view->layoutManager().setDelegate(&delegate);
    view->setConfiguration(configuration);
    view->setString(listsDocument());
    view->setSelectedRange(Range(at(u"end") + 1, 0));  // away from everything drawn
    test::showPlainView(window, view, QSize(560, 640), shown);
    // A fatal assertion inside a helper only returns from that helper, so SetUp has to stop by
    // itself before it styles a view that is not shown.
    if (HasFatalFailure()) return;
    restyle(Range(0, listsDocument().size()));
  }

  // What the editor does after loading and after a caret move.
  void restyle(Range range) {
    // The whole text is parsed even when only one line is restyled; the range limits what is
    // written, not what is known about the document.
    MarkdownTokenizer::update(state, view->string(), std::nullopt, registry);
    const auto parse = state.snapshot();
    // Assigned to the members rather than to locals, because tests reuse the font and style after
    // SetUp to measure task boxes and to reset a line.
    std::tie(font, style) = baseParagraphStyle(u"DejaVu Sans", 16, configuration);
    view->baseFont = font;
    // The current caret and selection go in with the tokens, so the same range can come out hidden
    // or as source depending on where the caret is.
    restyleRanges(*view, nullptr, {range}, font, style, view->selectedRange().location, view->selectedRange(), {}, {},
                  &parse.tokens, nullptr, &parse.blocks, configuration);
    testwait::turn();
  }
  QImage paint() { return test::paintFragments(view->layoutManager(), listsDocument().size(), 20); }
  // Lays the place out first, so that there is a fragment to look up. The cast to a reference
  // throws if the fragment is of another class, which fails the test at once.
  MarkdownTextLayoutFragment& fragmentAt(qsizetype location) {
    view->layoutManager().ensureLayout(Range(location, 0));
    return dynamic_cast<MarkdownTextLayoutFragment&>(*view->layoutManager().fragmentForLocation(location));
  }
  // Geometry asked for with this origin comes back in the painted image's coordinates, so it can
  // be compared with pixels directly.
  QPointF originOf(qsizetype location) { return fragmentAt(location).layoutFragmentFrame().topLeft(); }
  platform::AttributeDict attributesAt(qsizetype i) const { return view->textStorage().attributesAt(i); }
  // Finds the first match only, so a needle must be long enough to be unique; a missing one gives
  // -1.
  static qsizetype at(QStringView needle, qsizetype from = 0) { return listsDocument().indexOf(needle, from); }
  // The slack lets near-white pixels pass as paper, while the code panel's red of 0.9, about 230,
  // still counts as ink.
  static bool isWhite(QRgb pixel) { return qRed(pixel) > 245 && qGreen(pixel) > 245 && qBlue(pixel) > 245; }
  // Counts pixels that are not white. Edges are rounded outwards, so a rect from 10.4 to 18.4
  // covers columns 10 to 18. The rect is not clipped and must lie inside the image.
  static int inked(const QImage& image, const QRectF& rect) {
    int count = 0;
    for (int x = int(rect.left()); x < int(std::ceil(rect.right())); ++x)
      for (int y = int(rect.top()); y < int(std::ceil(rect.bottom())); ++y) count += !isWhite(image.pixel(x, y));
    return count;
  }

  MarkdownEditorConfiguration configuration = MarkdownEditorConfiguration::defaults();
  // Declared before the window, so it is destroyed after it; the layout manager is given its
  // address.
  MarkdownLayoutManagerDelegate delegate;
  ExtensionRegistry registry;
  DocumentParseState state;
  QFont font;
  ParagraphStyle style;
  QMainWindow window;
  test::PlainViewWindow shown;
  NativeTextView* view = nullptr;
};

TEST_F(ListsAndBlocksWindowTest, ListsRulesBlankLinesAndCodeAreDrawnInPlaceOfTheirSource) {
  const QImage image = paint();

  // Bullets: hidden markers with a drawn bullet over each, at every level.
  for (QStringView item : {u"- apples", u"- green", u"- tabbed", u"- spaced"}) {
    const qsizetype marker = at(item);
    EXPECT_TRUE(attr::bulletListMarkerIn(attributesAt(marker))) << item.toString().toStdString();
    // The dash itself is clear, so ink found at its place below must come from the drawn bullet.
    EXPECT_EQ(attributesAt(marker).get<Color>(AttrKey::foregroundColor), Color::clear());
    const auto point = fragmentAt(marker).characterPoint(marker, originOf(marker));
    ASSERT_TRUE(point);
    EXPECT_GT(inked(image, QRectF(point->point.x(), point->point.y() - 10, 8, 10)), 0);
  }
  // Two tabs and four spaces nest alike.
  const auto paragraphStyle = [&](qsizetype i) {
    return *attributesAt(i).get<ParagraphStyle>(AttrKey::paragraphStyle);
  };
  const double step = configuration.lists.indentPerLevel;
  // Indents are compared as differences from the top item, which cancels whatever base indent the
  // list has.
  const double top = paragraphStyle(at(u"apples")).headIndent;
  EXPECT_DOUBLE_EQ(paragraphStyle(at(u"green")).headIndent - top, step);
  EXPECT_DOUBLE_EQ(paragraphStyle(at(u"tabbed")).headIndent - top, 2 * step);
  EXPECT_DOUBLE_EQ(paragraphStyle(at(u"spaced")).headIndent - top, 2 * step);

  // Display numbers 1, 2, 3 for an ordered list written 1, 1, 1.
  EXPECT_FALSE(attributesAt(at(u"1. one")).contains(attr::orderedListMarker()));
  EXPECT_EQ(attr::orderedListMarkerIn(attributesAt(at(u"1. two"))), QStringLiteral("2."));
  EXPECT_EQ(attr::orderedListMarkerIn(attributesAt(at(u"1. three"))), QStringLiteral("3."));
  const qsizetype two = at(u"1. two");
  const auto twoPoint = fragmentAt(two).characterPoint(two, originOf(two));
  EXPECT_GT(inked(image, QRectF(twoPoint->point.x(), twoPoint->point.y() - 10, 10, 10)), 0);

  // Task boxes ending 2 points left of their source, drawn.
  const double side = taskCheckboxSide(font);
  for (QStringView task : {u"[x]", u"[ ]"}) {
    const qsizetype box = at(task);
    const auto rect = fragmentAt(box).taskCheckboxRect(box, originOf(box));
    const auto point = fragmentAt(box).characterPoint(box, originOf(box));
    ASSERT_TRUE(rect && point);
    EXPECT_EQ(rect->width(), side);
    EXPECT_NEAR(rect->right(), point->point.x() - 2, 0.5);
    // Asks for more ink than a single row of the box could give.
    EXPECT_GT(inked(image, *rect), int(side));
  }
  EXPECT_EQ(attr::taskCheckboxIn(attributesAt(at(u"[x]"))), true);
  EXPECT_EQ(attr::taskCheckboxIn(attributesAt(at(u"[ ]"))), false);
  // The done task is struck through from after its box to its line's end.
  const qsizetype doneStart = at(u"[x]") + 3, doneEnd = at(u"- [ ]");
  for (qsizetype i = doneStart; i < doneEnd; ++i)
    ASSERT_EQ(attributesAt(i).get<int>(AttrKey::strikethroughStyle), 1) << i;
  EXPECT_FALSE(attributesAt(doneStart - 1).contains(AttrKey::strikethroughStyle));
  // Six characters past the dash is the "o" of "open", the first letter of the other task.
  EXPECT_FALSE(attributesAt(doneEnd + 6).contains(AttrKey::strikethroughStyle));

  // A one-point muted rule across the container.
  const qsizetype rule = at(u"---");
  const auto breaks = fragmentAt(rule).thematicBreakDecorations(originOf(rule));
  ASSERT_EQ(breaks.size(), 1u);
  EXPECT_EQ(breaks[0].rect.width(), view->layoutManager().textContainer().width());
  EXPECT_EQ(breaks[0].rect.height(), 1);
  // Two rows are taken because a one-point rule at a fractional height can fall on either. The
  // checks below cut this to the first and last 4 columns, so the rule must reach both edges, and
  // then move it up 5 to show that the ink is not a larger fill.
  const QRect ruleRows(0, int(breaks[0].rect.top()), image.width(), 2);
  EXPECT_GT(inked(image, ruleRows.adjusted(0, 0, -(image.width() - 4), 0)), 0);
  EXPECT_GT(inked(image, ruleRows.adjusted(image.width() - 4, 0, 0, 0)), 0);
  EXPECT_EQ(inked(image, ruleRows.translated(0, -5)), 0);

  // Blank lines are half a body line.
  const qreal blank = fragmentAt(at(u"\n\n---") + 1).layoutFragmentFrame().height();
  const qreal body = fragmentAt(at(u"Things")).layoutFragmentFrame().height();
  EXPECT_LT(blank, body * 0.75);

  // Code: its font and panel, the highlighter's colour, hidden fences.
  const qsizetype code = at(u"let x");
  EXPECT_EQ(attributesAt(code).get<QFont>(AttrKey::font)->family(), QStringLiteral("DejaVu Sans Mono"));
  EXPECT_EQ(attributesAt(code).get<Color>(AttrKey::foregroundColor), keyword);
  // Offset 4 is the "x", past the highlighter's range of 0 to 3, so it keeps the body colour.
  EXPECT_EQ(attributesAt(code + 4).get<Color>(AttrKey::foregroundColor), configuration.theme.bodyText);
  EXPECT_EQ(attributesAt(code).get<Color>(AttrKey::backgroundColor), Color::srgb(0.9, 0.93, 0.97));
  EXPECT_EQ(attributesAt(at(u"```js")).get<Color>(AttrKey::foregroundColor), Color::clear());
  // The following "end" is part of the needle because bare backticks would find the opening fence.
  EXPECT_EQ(attributesAt(at(u"```\nend")).get<Color>(AttrKey::foregroundColor), Color::clear());

  image.save(QStringLiteral(NORVEL_SCREENSHOT_DIR "/ListsAndBlocksFragments.png"));
  view->setNeedsDisplay();
  testshot::save(window, QStringLiteral("ListsAndBlocksWindow.png"));
}

// The number depends on the items above, which lie outside the restyled range, so it has to come
// from the parse of the whole text.
TEST_F(ListsAndBlocksWindowTest, RestylingOneItemKeepsItsNumber) {
  const qsizetype three = at(u"1. three");
  const Range line = platform::textutil::lineRange(listsDocument(), Range(three, 0));
  // Start the line afresh, then restyle only it, as after an edit there.
  view->textStorage().setAttributes(baseAttributes(font, style, configuration.theme), line);
  // Makes sure the old marker is really gone; otherwise the last check could pass on what SetUp
  // left behind.
  ASSERT_FALSE(attributesAt(three).contains(attr::orderedListMarker()));
  restyle(line);
  EXPECT_EQ(attr::orderedListMarkerIn(attributesAt(three)), QStringLiteral("3."));
}

TEST_F(ListsAndBlocksWindowTest, KeysOntoATaskShowItsSourceAsTyped) {
  const qsizetype done = at(u"done task");
  const QRectF rect = view->firstRectForCharacterRange(Range(done + 2, 1));
  // One point inside the left edge of the "n" puts the caret before that letter and not after it.
  QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                    window.mapFromGlobal(QPointF(rect.left() + 1, rect.center().y()).toPoint()));
  testwait::turn();
  ASSERT_EQ(view->selectedRange().location, done + 2);
  // The caret goes from 103 to 100 in three steps: over "o", "d" and the space, to just behind
  // "]".
  QTest::keyClick(view, Qt::Key_Left);
  QTest::keyClick(view, Qt::Key_Left);
  QTest::keyClick(view, Qt::Key_Left);  // onto the box's end
  testwait::turn();
  ASSERT_EQ(view->selectedRange().location, at(u"[x]") + 3);
  restyle(platform::textutil::paragraphRange(listsDocument(), view->selectedRange()));

  EXPECT_FALSE(attributesAt(at(u"[x]")).contains(attr::taskCheckbox()));
  // The dash is five characters before the caret and shows too, so the caret at the box uncovers
  // the whole task marker.
  EXPECT_NE(attributesAt(at(u"- [x]")).get<Color>(AttrKey::foregroundColor), Color::clear());
  EXPECT_EQ(attr::taskCheckboxIn(attributesAt(at(u"[ ]"))), false);  // the other task keeps its box
  view->setNeedsDisplay();
  testshot::save(window, QStringLiteral("ListsAndBlocksCaretOnTask.png"));
}

}  // namespace
}  // namespace nv
