// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's fragments drawing a styled document in a real window: code
// panel, highlight and inline-code boxes, quote bars by depth, a callout's
// tint, bars and icon. The fragments are also painted into an image at known
// places, where the pixels are checked.
#include <QGuiApplication>
#include <QImage>
#include <QMainWindow>
#include <QPainter>

#include "MarkdownEngine/configuration/MarkdownEditorConfiguration.h"
#include "MarkdownEngine/styling/AttributeKeys.h"
#include "MarkdownEngine/styling/BaseStyle.h"
#include "MarkdownEngine/styling/RestyleRanges.h"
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
using platform::Range;

// A highlighter that only gives code its panel colour.
class PanelHighlighter : public SyntaxHighlighter {
 public:
  QFont codeFont(double size) override { return PlainTextSyntaxHighlighter().codeFont(size); }
  Color backgroundColor() override { return Color::srgb(0.86, 0.9, 0.96); }
  std::optional<platform::AttributedString> highlight(const QString&, const std::optional<QString>&) override {
    return std::nullopt;
  }
  std::optional<QString> appearanceDidChangeNotification() const override { return std::nullopt; }
};

const QString document = QStringLiteral(
    "# Heading\n"
    "```\n"
    "let x = 1\n"
    "```\n"
    "Some ==marked== words and `inline` code.\n"
    "\n"
    "> > > three deep\n"
    "\n"
    "> [!WARNING] Careful\n"
    "> second line\n"
    "\n"
    "end\n");

class MarkdownDrawingWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    configuration.extensions = test::builtInExtensions();
    configuration.services.syntaxHighlighter = std::make_shared<PanelHighlighter>();
    configuration.codeBlock.cornerRadius = 6;
    configuration.inlineCode.cornerRadius = 3;
    configuration.inlineCode.horizontalPadding = 3;  // boxes rather than plain backgrounds
    configuration.blockquote.calloutPadding = 8;
    registry = ExtensionRegistry(configuration.extensions,
                                 DirectiveRegistry(configuration.directives, configuration.directiveSettings));
    view = new NativeTextView;
    view->layoutManager().setDelegate(&delegate);
    view->setConfiguration(configuration);
    view->setString(document);
    view->setSelectedRange(Range(2, 0));  // in the heading, away from everything drawn
    test::showPlainView(window, view, QSize(640, 480), shown);
    if (HasFatalFailure()) return;

    restyle(Range(0, document.size()));
  }

  // What the editor does after loading and after a caret move.
  void restyle(Range range) {
    MarkdownTokenizer::update(state, view->string(), std::nullopt, registry);
    const auto parse = state.snapshot();
    const auto [font, style] = baseParagraphStyle(u"DejaVu Sans", 16, configuration);
    view->baseFont = font;
    const qsizetype caret = view->selectedRange().location;
    restyleRanges(*view, nullptr, {range}, font, style, caret, view->selectedRange(), {}, {}, &parse.tokens, nullptr,
                  &parse.blocks, configuration);
    // The code block's characters carry the highlighter's colour, as code styling writes it.
    const qsizetype code = document.indexOf(u"```");
    const qsizetype codeEnd = document.indexOf(u"```\n", code + 3) + 4;
    view->textStorage().addAttribute(AttrKey::backgroundColor, QVariant::fromValue(panel), Range(code, codeEnd - code));
    testwait::turn();
  }
  // Clicks just inside the left edge of the character at `index`, through the window.
  void click(qsizetype index) {
    const QRectF rect = view->firstRectForCharacterRange(Range(index, 1));
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      window.mapFromGlobal(QPointF(rect.left() + 1, rect.center().y()).toPoint()));
    testwait::turn();
  }

  // Every paragraph's fragment drawn with its frame's origin at (0, frame y), on white.
  QImage paint() { return test::paintFragments(view->layoutManager(), document.size(), 20); }
  MarkdownTextLayoutFragment& fragmentAt(qsizetype location) {
    view->layoutManager().ensureLayout(Range(location, 0));
    auto* fragment = dynamic_cast<MarkdownTextLayoutFragment*>(view->layoutManager().fragmentForLocation(location));
    EXPECT_NE(fragment, nullptr);
    return *fragment;
  }
  qsizetype at(QStringView needle) const { return document.indexOf(needle); }
  static bool isWhite(QRgb pixel) { return qRed(pixel) > 250 && qGreen(pixel) > 250 && qBlue(pixel) > 250; }
  static bool near(QRgb pixel, const QColor& color) {
    return std::abs(qRed(pixel) - color.red()) < 6 && std::abs(qGreen(pixel) - color.green()) < 6 &&
           std::abs(qBlue(pixel) - color.blue()) < 6;
  }
  static bool orangeish(QRgb pixel) { return qRed(pixel) > qBlue(pixel) + 60 && qRed(pixel) > 150; }

  const Color panel = Color::srgb(0.86, 0.9, 0.96);
  MarkdownEditorConfiguration configuration = MarkdownEditorConfiguration::defaults();
  MarkdownLayoutManagerDelegate delegate;
  ExtensionRegistry registry;
  DocumentParseState state;
  QMainWindow window;
  test::PlainViewWindow shown;
  NativeTextView* view = nullptr;
};

TEST_F(MarkdownDrawingWindowTest, DecorationsOfAStyledDocument) {
  const QImage image = paint();
  const QColor panelColor = panel.toQColor();
  const int right = image.width() - 4;

  // One code panel over three paragraphs: rounded outside, square where they meet.
  const QRectF top = fragmentAt(at(u"```")).layoutFragmentFrame();
  const QRectF middle = fragmentAt(at(u"let x")).layoutFragmentFrame();
  const QRectF bottom = fragmentAt(document.indexOf(u"```", at(u"let x"))).layoutFragmentFrame();
  EXPECT_FALSE(near(image.pixel(0, int(top.top())), panelColor));
  EXPECT_FALSE(near(image.pixel(0, int(std::ceil(bottom.bottom())) - 1), panelColor));
  for (int y = int(top.top()) + 6; y < int(bottom.bottom()) - 6; ++y) {
    ASSERT_TRUE(near(image.pixel(0, y), panelColor)) << y;
    ASSERT_TRUE(near(image.pixel(right, y), panelColor)) << y;
  }
  EXPECT_TRUE(near(image.pixel(0, int(middle.top())), panelColor));
  EXPECT_TRUE(near(image.pixel(0, int(middle.bottom())), panelColor));

  // The highlight box and the inline-code box.
  MarkdownTextLayoutFragment& words = fragmentAt(at(u"Some"));
  const QPointF wordsOrigin = words.layoutFragmentFrame().topLeft();
  const auto highlights = words.blockBackgroundRects(wordsOrigin);
  ASSERT_EQ(highlights.size(), 1u);
  EXPECT_FALSE(isWhite(image.pixel(QPointF(highlights[0].rect.left() + 1, highlights[0].rect.center().y()).toPoint())));
  EXPECT_TRUE(isWhite(image.pixel(QPointF(highlights[0].rect.left() - 2, highlights[0].rect.center().y()).toPoint())));
  const auto codes = words.inlineCodeRects(wordsOrigin);
  ASSERT_EQ(codes.size(), 1u);
  const QRectF line = *words.lineRect(0, wordsOrigin);
  EXPECT_NEAR(codes[0].rect.center().y(), line.center().y(), 0.01);
  EXPECT_LT(codes[0].rect.height(), line.height() * 0.75);
  EXPECT_TRUE(near(image.pixel(QPointF(codes[0].rect.left() + 1, codes[0].rect.top() + 2).toPoint()), panelColor));

  // Three bars at 4.5, 22.5 and 40.5, 3 points wide.
  const QRectF deep = fragmentAt(at(u"> > >")).layoutFragmentFrame();
  const int deepY = int(deep.center().y());
  for (int x : {5, 6, 23, 24, 41, 42}) EXPECT_FALSE(isWhite(image.pixel(x, deepY))) << x;
  for (int x : {2, 9, 20, 27, 38, 45, 59}) EXPECT_TRUE(isWhite(image.pixel(x, deepY))) << x;

  // The callout: tint and orange bars reach 8 points above the header and below the last line.
  MarkdownTextLayoutFragment& header = fragmentAt(at(u"> [!WARNING]"));
  MarkdownTextLayoutFragment& second = fragmentAt(at(u"> second"));
  const QRectF headerLine = *header.lineRect(0, header.layoutFragmentFrame().topLeft());
  const QRectF secondLine = *second.lineRect(0, second.layoutFragmentFrame().topLeft());
  EXPECT_FALSE(isWhite(image.pixel(right, int(headerLine.top() - 4))));
  EXPECT_TRUE(isWhite(image.pixel(right, int(headerLine.top() - 10))));
  EXPECT_FALSE(isWhite(image.pixel(right, int(secondLine.bottom() + 4))));
  EXPECT_TRUE(isWhite(image.pixel(right, int(secondLine.bottom() + 10))));
  EXPECT_TRUE(orangeish(image.pixel(5, int(headerLine.top() - 4))));
  EXPECT_TRUE(orangeish(image.pixel(5, int(secondLine.center().y()))));
  EXPECT_TRUE(isWhite(image.pixel(2, int(headerLine.center().y()))));

  // The warning icon where the hidden "[" stands, and the kind word bold in the warning colour.
  const qsizetype bracket = at(u"[!WARNING]");
  const auto icon = header.characterPoint(bracket, header.layoutFragmentFrame().topLeft());
  ASSERT_TRUE(icon);
  int orange = 0;
  for (int x = int(icon->point.x()); x < int(icon->point.x()) + 14; ++x)
    for (int y = int(icon->point.y()) - 12; y < int(icon->point.y()) + 2; ++y) orange += orangeish(image.pixel(x, y));
  EXPECT_GT(orange, 10);
  const auto word = view->textStorage().attributesAt(bracket + 2);
  EXPECT_EQ(word.get<Color>(AttrKey::foregroundColor), configuration.theme.color(MarkdownCallout::warning));
  EXPECT_GE(word.get<QFont>(AttrKey::font)->weight(), QFont::DemiBold);

  // The view shows the same in its window.
  image.save(QStringLiteral(NORVEL_SCREENSHOT_DIR "/MarkdownDrawingFragments.png"));
  view->setNeedsDisplay();
  testshot::save(window, QStringLiteral("MarkdownDrawingWindow.png"));
}

TEST_F(MarkdownDrawingWindowTest, AClickIntoTheCalloutHeaderShowsItsMarkers) {
  const qsizetype bracket = at(u"[!WARNING]");
  const QRectF before = view->firstRectForCharacterRange(Range(at(u"Careful"), 1));
  click(at(u"Careful") + 2);
  ASSERT_EQ(view->selectedRange().location, at(u"Careful") + 2);
  restyle(platform::textutil::paragraphRange(document, view->selectedRange()));

  // The brackets show, muted, where the icon was; the kind word keeps its colour.
  const auto open = view->textStorage().attributesAt(bracket);
  EXPECT_FALSE(open.contains(attr::calloutIcon()));
  EXPECT_EQ(open.get<Color>(AttrKey::foregroundColor), configuration.theme.mutedText);
  EXPECT_EQ(view->textStorage().attributesAt(bracket + 2).get<Color>(AttrKey::foregroundColor),
            configuration.theme.color(MarkdownCallout::warning));
  EXPECT_NE(view->firstRectForCharacterRange(Range(at(u"Careful"), 1)).left(), before.left());
  // The quote marker shows too; the second line's stays hidden.
  EXPECT_EQ(view->textStorage().attributesAt(at(u"> [!WARNING]")).get<Color>(AttrKey::foregroundColor),
            configuration.theme.mutedText);
  EXPECT_EQ(view->textStorage().attributesAt(at(u"> second")).get<Color>(AttrKey::foregroundColor), Color::clear());
  view->setNeedsDisplay();
  testshot::save(window, QStringLiteral("MarkdownDrawingCaretInCallout.png"));
}

}  // namespace
}  // namespace nv
