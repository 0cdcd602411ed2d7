// SPDX-License-Identifier: GPL-3.0-or-later
// Links, bare addresses, unfinished link syntax, wiki links and directives
// in the editor's view on a real X server: what the styling hides takes no
// room, and a click into a directive shows its source.
#include <QGuiApplication>
#include <QWindow>

#include "MarkdownEngine/configuration/MarkdownEditorConfiguration.h"
#include "MarkdownEngine/styling/BaseStyle.h"
#include "MarkdownEngine/styling/RestyleRanges.h"
#include "Platform/text/TextUtil.h"
#include "tests/support/BuiltInTestSupport.h"
#include "tests/support/DirectiveFakes.h"
#include "tests/support/EditorWindow.h"
#include "tests/support/TextViewFixture.h"
#include "tests/support/WindowScreenshot.h"

namespace nv {
namespace {

using platform::Range;

// Finds exactly "Plan", so of the two wiki links in the fixture's text "[[Plan]]" has a target and
// "[[Missing]]" has none.
class FoundPlan final : public WikiLinkResolver {
 public:
  std::optional<WikiLinkResolution> resolve(const QString& name, Range) override {
    return WikiLinkResolution{name, name == QLatin1String("Plan")};
  }
};

// Opens one document with each kind of link and directive in a real window, then measures the
// rectangles of its characters. SetUp fills the configuration before opening the editor and styles
// the whole text once; after that a test has to call restyle() itself to have a changed caret
// taken into account.
class LinksWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp also keeps the test body from running, so view is not used while still
    // null.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    configuration.extensions = test::builtInExtensions();
    configuration.services.wikiLinks = std::make_shared<FoundPlan>();
    configuration.directives = {
        test::presenting(QStringLiteral("info"),
                         DirectivePresentation::symbol(QStringLiteral("info.circle"), platform::Color::srgb(0, 0, 1))),
        test::presenting(QStringLiteral("sig"), DirectivePresentation::text(QStringLiteral("— Ann"))),
        test::doublingSize(QStringLiteral("big"), platform::Color::srgb(0.8, 0, 0))};
    ASSERT_TRUE(editor.open(QStringLiteral("Read [the docs](example.org/docs) or https://bare.example/page now.\n\n"
                                           "Wiki [[Plan]] and [[Missing]] notes.\n\n"
                                           "Unfinished [word] and [] and [draft\n\n"
                                           "Note @info here, signed @sig and @big{large} text.\n\n"
                                           "End."),
                            configuration, QSize(760, 360)));
    view = editor.view;
    restyle(Range(0, view->string().size()));
  }

  // Reads the selection at the time of the call, so move the caret first. The event loop turn
  // afterwards lets pending work run before anything is measured.
  void restyle(Range range) {
    const auto [font, style] = baseParagraphStyle(u"DejaVu Sans", 16, configuration);
    restyleRanges(*view, nullptr, {range}, font, style, view->selectedRange().location, view->selectedRange(), {}, {},
                  nullptr, nullptr, nullptr, configuration);
    testwait::turn();
  }
  // The needle only finds the starting place; offset and length count characters from there and
  // may run past it. "(example.org" with length 18 covers "(example.org/docs)" to its closing
  // parenthesis.
  QRectF rectOf(const QString& needle, qsizetype offset = 0, qsizetype length = 1) {
    return editor.rectOf(needle, offset, length);
  }

  MarkdownEditorConfiguration configuration = MarkdownEditorConfiguration::defaults();
  test::EditorWindow editor;
  // Null until SetUp has opened the editor, which supplies the view.
  NativeTextView* view = nullptr;
};

TEST_F(LinksWindowTest, HiddenSyntaxTakesNoRoomAndAClickShowsADirectivesSource) {
  // The link's brackets and destination take no room.
  EXPECT_LT(rectOf(QStringLiteral("(example.org"), 0, 18).width(), 1.0);
  // A presented directive takes its picture's width, about one symbol.
  const qreal symbol = rectOf(QStringLiteral("@info"), 0, 5).width();
  // The bounds are loose because the exact width depends on the rendering.
  EXPECT_GT(symbol, 8);
  EXPECT_LT(symbol, 30);
  testshot::save(editor.window, QStringLiteral("LinksCaretAway.png"));

  const QRectF info = rectOf(QStringLiteral("@info"), 0, 5);
  const QPoint global = QPointF(info.center().x(), info.center().y()).toPoint();
  // rectOf's centre is treated as a screen position, while mouseClick expects one relative to the
  // window, hence the mapping.
  QTest::mouseClick(editor.window.windowHandle(), Qt::LeftButton, Qt::NoModifier, editor.window.mapFromGlobal(global));
  testwait::turn();
  const qsizetype at = view->string().indexOf(QStringLiteral("@info"));
  // Both ends are allowed: a click on the picture may put the caret before the "@", after the last
  // "o" or anywhere between.
  ASSERT_GE(view->selectedRange().location, at);
  ASSERT_LE(view->selectedRange().location, at + 5);
  // Only the paragraph with the caret is styled again, now with the caret inside the directive.
  // The width kept in symbol dates from before the click, so a picture 16 wide would require a
  // source wider than 26.
  restyle(platform::textutil::paragraphRange(view->string(), view->selectedRange()));
  // The source shows, wider than the symbol was.
  EXPECT_GT(rectOf(QStringLiteral("@info"), 0, 5).width(), symbol + 10);
  testshot::save(editor.window, QStringLiteral("LinksCaretInDirective.png"));
}

}  // namespace
}  // namespace nv
