// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's text view in a window on a real X server, styled by the
// incremental restyle: a click goes through the window to the view, and the
// paragraph it lands in shows its markers once it is restyled.
#include <QGuiApplication>
#include <QWindow>

#include "MarkdownEngine/configuration/MarkdownEditorConfiguration.h"
#include "MarkdownEngine/styling/BaseStyle.h"
#include "MarkdownEngine/styling/RestyleRanges.h"
#include "MarkdownEngine/syntax/tokens/DocumentParseState.h"
#include "MarkdownEngine/syntax/tokens/MarkdownTokenizer.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/text/TextUtil.h"
#include "tests/support/BuiltInTestSupport.h"
#include "tests/support/EditorWindow.h"
#include "tests/support/TextViewFixture.h"
#include "tests/support/WindowScreenshot.h"

namespace nv {
namespace {

using platform::Range;

class StyledTextWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    configuration.extensions = test::builtInExtensions();
    registry = ExtensionRegistry(configuration.extensions,
                                 DirectiveRegistry(configuration.directives, configuration.directiveSettings));
    ASSERT_TRUE(editor.open(QStringLiteral("# Heading one\nSome **bold** and *italic* text.\n\n"
                                           "Code `x` and ==mark== end.\n\n## Small heading\nMore text here."),
                            configuration, QSize(700, 400)));
    view = editor.view;
    restyle(Range(0, view->string().size()));
  }

  // What the editor does after a caret move: restyle the caret's paragraph.
  void restyle(Range range) {
    MarkdownTokenizer::update(state, view->string(), std::nullopt, registry);
    const auto parse = state.snapshot();
    const auto [font, style] = baseParagraphStyle(u"DejaVu Sans", 16, configuration);
    restyleRanges(*view, nullptr, {range}, font, style, view->selectedRange().location, view->selectedRange(), {}, {},
                  &parse.tokens, nullptr, &parse.blocks, configuration);
    testwait::turn();
  }
  QRectF rectOf(const QString& needle, qsizetype offset = 0, qsizetype length = 1) {
    return editor.rectOf(needle, offset, length);
  }
  // Clicks just inside the left edge of `rect` (screen coordinates), through the window.
  void click(QRectF rect) {
    const QPoint global = QPointF(rect.left() + 1, rect.center().y()).toPoint();
    QTest::mouseClick(editor.window.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      editor.window.mapFromGlobal(global));
    testwait::turn();
  }
  void screenshot(const QString& name) { testshot::save(editor.window, name); }

  MarkdownEditorConfiguration configuration = MarkdownEditorConfiguration::defaults();
  ExtensionRegistry registry;
  DocumentParseState state;
  test::EditorWindow editor;
  NativeTextView* view = nullptr;
};

TEST_F(StyledTextWindowTest, AClickIntoAHighlightShowsItsMarkersAndTypingGoesThere) {
  // Away from the caret, markers take no room.
  EXPECT_LT(rectOf(QStringLiteral("**bold**"), 0, 2).width(), 0.5);
  EXPECT_LT(rectOf(QStringLiteral("==mark"), 0, 2).width(), 0.5);
  const qreal endBefore = rectOf(QStringLiteral(" end.")).left();
  screenshot(QStringLiteral("StyledTextCaretAway.png"));

  click(rectOf(QStringLiteral("mark=="), 2));
  const qsizetype mark = view->string().indexOf(QStringLiteral("mark=="));
  ASSERT_EQ(view->selectedRange(), Range(mark + 2, 0));
  ASSERT_TRUE(view->hasFocus());
  restyle(platform::textutil::paragraphRange(view->string(), view->selectedRange()));
  // The caret's highlight shows both markers and leaves room after the closing one;
  // the bold markers on another line stay hidden.
  EXPECT_GT(rectOf(QStringLiteral("==mark"), 0, 2).width(), 2);
  EXPECT_GT(rectOf(QStringLiteral(" end.")).left(), endBefore + 20);
  EXPECT_LT(rectOf(QStringLiteral("**bold**"), 0, 2).width(), 0.5);

  QTest::keyClick(editor.window.windowHandle(), Qt::Key_Z);
  testwait::turn();
  EXPECT_TRUE(view->string().contains(QStringLiteral("==mazrk==")));
  restyle(platform::textutil::paragraphRange(view->string(), view->selectedRange()));
  screenshot(QStringLiteral("StyledTextCaretInHighlight.png"));
}

}  // namespace
}  // namespace nv
