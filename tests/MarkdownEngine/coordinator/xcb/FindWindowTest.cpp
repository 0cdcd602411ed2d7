// SPDX-License-Identifier: GPL-3.0-or-later
// Find and replace through the editor proxy in a shown editor: painted
// highlights that leave the text alone, a replacement as one undo step, the
// refresh after a burst of typing, unfolding and scrolling to the current
// match, and the reading position captured and restored.
#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QTest>

#include "MarkdownEngine/coordinator/MarkdownEditorProxy.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/view/ClampedScrollView.h"
#include "Platform/layout/LayoutManager.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/runtime/UndoManager.h"
#include "Platform/text/TextStorage.h"
#include "Platform/textview/TextViewFrame.h"
#include "tests/support/EditorViewWindow.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/WrapperHost.h"

namespace nv {
namespace {

using platform::Range;

// The tests depend on these contents. "abc**def**" splits a word with markers, the two headings
// give two foldable sections, "words" occurs 30 + 60 = 90 times, and "needle" occurs once, deep in
// the second section.
QString findWindowDocument() {
  QString text = QStringLiteral("abc**def** and more\n# Title\n");
  for (int i = 0; i < 30; ++i) text += QStringLiteral("Title paragraph %1 with a few words to read.\n").arg(i);
  text += QStringLiteral("# Second\n");
  for (int i = 0; i < 60; ++i) {
    text += QStringLiteral("Second paragraph %1 with %2 words.\n")
                .arg(i)
                .arg(i == 30 ? QStringLiteral("needle") : QStringLiteral("some"));
  }
  return text;
}

// Pixels of `color` painted along the middle of `range`'s first line.
int findPaintedPixels(NativeTextView& view, Range range, const QColor& color) {
  view.repaint();
  const QImage image = view.grab().toImage();
  // Downstream affinity at the start and upstream at the end keep both carets beside the range's
  // own characters when one of its ends falls on a line wrap.
  const QRectF start = view.widgetFromView(view.caretRectForLocation(range.location, platform::Affinity::downstream));
  const QRectF end = view.widgetFromView(view.caretRectForLocation(range.end(), platform::Affinity::upstream));
  int count = 0;
  // Widget coordinates serve directly as image pixels, which holds at a device pixel ratio of 1.
  const int y = int(start.center().y());
  for (int x = int(start.left()); x < int(end.left()); ++x) {
    const QColor pixel = image.pixelColor(x, y);
    // Each channel may differ by up to 11 of 255: for green 0.8, which is 204, values from 193 to
    // 215 count. Glyph pixels drawn over the highlight fall outside this, so callers ask for more
    // than 20 pixels and not for the full width.
    if (std::abs(pixel.red() - color.red()) < 12 && std::abs(pixel.green() - color.green()) < 12 &&
        std::abs(pixel.blue() - color.blue()) < 12)
      ++count;
  }
  return count;
}

// Wires view, coordinator and proxy together by hand, without the wrapper. The order of the
// members matters: the coordinator's bindings refer to hostText and wikiLinkActive, which must be
// constructed before it and outlive it.
class FindWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    MarkdownEditorConfiguration configuration = MarkdownEditorConfiguration::defaults();
    // Two clearly different colours let a pixel count tell the current match from the other
    // matches.
    configuration.theme.findCurrentMatchHighlight = platform::Color::srgb(0, 0.8, 0);
    configuration.theme.findMatchHighlight = platform::Color::srgb(0.9, 0.9, 0);
    view().setConfiguration(configuration);
    coordinator.setConfiguration(configuration);
    test::showInWindow(stack, window, 1);
    // A fatal assertion inside showInWindow returns from that helper only; this check stops SetUp
    // as well.
    ASSERT_FALSE(HasFatalFailure());
    coordinator.setDocumentId(QStringLiteral("doc"));
    view().setDelegate(&coordinator);
    coordinator.setTextView(&view());
    view().setString(findWindowDocument());
    view().refreshViewportLayout();
    testwait::turn();
    // Bound last, when the coordinator already has its view and the text is loaded.
    proxy.bind(&coordinator);
  }
  // The coordinator is declared after the stack and so destroyed before it; clearing the delegate
  // keeps the view from holding a pointer to a dead object.
  void TearDown() override { view().setDelegate(nullptr); }

  NativeTextView& view() { return *stack.view; }
  qsizetype offsetOf(const QString& s) { return view().string().indexOf(s); }
  // A paragraph's top on screen (viewport y).
  qreal shownTop(qsizetype location) {
    // Layout is forced first so that a paragraph far off screen has a fragment to measure. The sum
    // goes from fragment to container to view and then subtracts the scroll origin: content at 0
    // with the origin at -30 shows at 30. Without a fragment the result is -1.
    view().layoutManager().ensureLayout(Range(location, 0));
    const platform::LayoutFragment* fragment = view().layoutManager().fragmentForLocation(location);
    if (!fragment) return -1;
    return view().frame().y() + view().textContainerOrigin().y() + fragment->layoutFragmentFrame().top() -
           stack.scroll->clipOrigin().y();
  }
  int paintedPixels(Range range, const QColor& color) { return findPaintedPixels(view(), range, color); }

  test::EditorViewStack stack{nullptr, new ClampedScrollView};
  QMainWindow window;
  QString hostText;
  bool wikiLinkActive = false;
  NativeTextViewCoordinator coordinator{
      Binding<QString>::to(hostText), QStringLiteral("Body"), 14, Binding<bool>::to(wikiLinkActive), nullptr, nullptr};
  MarkdownEditorProxy proxy;
};

TEST_F(FindWindowTest, FindPaintsReplaceEditsAndTypingRefreshesOnce) {
  const QString original = view().string();
  const QColor current = QColor::fromRgbF(0, 0.8, 0);
  EXPECT_EQ(proxy.find(QStringLiteral("abcdef"), std::nullopt), (MarkdownEditorProxy::FindResult{1, 0}));
  // The query matches the text as read, without its markers, but the range is in source
  // characters: "abc**def" is eight long for a query of six.
  ASSERT_EQ(coordinator.lastFindMatches, QList<Range>{Range(0, 8)});
  EXPECT_GT(paintedPixels(Range(0, 8), current), 20);
  EXPECT_EQ(view().string(), original);
  // Highlights are paint only, so they must not leave an undo step behind.
  EXPECT_FALSE(view().undoManager()->canUndo());
  testshot::save(window, QStringLiteral("find-highlight.png"));

  EXPECT_EQ(proxy.replace(QStringLiteral("abcdef"), QStringLiteral("xyz"), 0), (MarkdownEditorProxy::FindResult{0, 0}));
  // The replacement goes where "abc" stood and "def" is removed, while both marker pairs stay,
  // which leaves "xyz****".
  EXPECT_TRUE(view().string().startsWith(QStringLiteral("xyz**** and more\n")));
  EXPECT_EQ(view().undoManager()->undoActionName(), QStringLiteral("Replace"));
  testwait::turn();
  view().undo();
  EXPECT_EQ(view().string(), original);
  // Source text on both sides of the markers changed, yet a single undo brings it all back and
  // leaves nothing more to undo.
  EXPECT_FALSE(view().undoManager()->canUndo());

  // Typing refreshes the search once, 0.3 s after the last key.
  std::vector<MarkdownEditorProxy::FindResult> heard;
  proxy.setOnFindResultsChange([&](MarkdownEditorProxy::FindResult result) { heard.push_back(result); });
  EXPECT_EQ(proxy.find(QStringLiteral("words"), 1), (MarkdownEditorProxy::FindResult{90, 1}));
  view().setSelectedRange(Range(offsetOf(QStringLiteral("Title paragraph 2 ")), 0));
  for (QChar c : QStringLiteral("words ")) QTest::keyClicks(&view(), QString(c));
  // Still inside the 0.3 s delay, so no result may have arrived yet.
  testwait::run(150);
  EXPECT_TRUE(heard.empty());
  ASSERT_TRUE(testwait::until([&] { return !heard.empty(); }, 1000));
  // Longer than the delay, so a second refresh from the same burst would show up in heard.
  testwait::run(400);
  // The typed "words" is the 91st match. It stands in paragraph 2, after the current match in
  // paragraph 1, so the current index stays 1.
  EXPECT_EQ(heard, (std::vector<MarkdownEditorProxy::FindResult>{{91, 1}}));
  testshot::save(window, QStringLiteral("find-after-typing.png"));

  // Copied now because endFind empties lastFindMatches.
  const Range first = coordinator.lastFindMatches.value(0);
  proxy.endFind(0, true);
  EXPECT_EQ(view().selectedRange(), first);
  EXPECT_EQ(first.length, 5);
  EXPECT_TRUE(coordinator.lastFindMatches.isEmpty());
  EXPECT_EQ(paintedPixels(first, current), 0);
}

TEST_F(FindWindowTest, TheCurrentMatchIsUnfoldedAndScrolledBelowTheInset) {
  stack.scroll->setContentInsets(platform::EdgeInsets{30, 0, 0, 0});
  // With a top inset of 30 the resting origin is -30, not 0.
  stack.scroll->scrollToPoint(QPointF(0, -30));
  testwait::turn();
  coordinator.setAllHeadingsFolded(true);
  ASSERT_EQ(view().headingFolds.sections.size(), 2u);

  // A visible match leaves the scroll position alone.
  const QPointF origin = stack.scroll->clipOrigin();
  // "more" stands in the first line, above both headings, so folding does not hide it and nothing
  // has to scroll.
  EXPECT_EQ(proxy.find(QStringLiteral("more"), std::nullopt).count, 1);
  EXPECT_EQ(stack.scroll->clipOrigin(), origin);

  const qsizetype needle = offsetOf(QStringLiteral("needle"));
  EXPECT_EQ(proxy.find(QStringLiteral("NEEDLE"), std::nullopt), (MarkdownEditorProxy::FindResult{1, 0}));
  // Only the section holding the match opens; the one under "# Title" stays folded. The upper-case
  // query also shows that the search ignores case.
  ASSERT_EQ(view().headingFolds.sections.size(), 1u);
  EXPECT_EQ(view().headingFolds.sections[0].heading, offsetOf(QStringLiteral("# Title")));
  testwait::turn();
  const qreal visibleHeight = stack.scroll->clipBounds().height();
  // The match's paragraph lands a fifth of the visible height below the inset: with a height of
  // 500 that is 30 + 100 = 130.
  EXPECT_NEAR(shownTop(needle), 30 + 0.2 * visibleHeight, 1.5);
  // Finding moves the view but not the caret.
  EXPECT_EQ(view().selectedRange(), Range(0, 0));
  EXPECT_GT(paintedPixels(Range(needle, 6), QColor::fromRgbF(0, 0.8, 0)), 20);
  testshot::save(window, QStringLiteral("find-unfolded-match.png"));
}

TEST_F(FindWindowTest, NavigationPositionSurvivesOnlyTheSameText) {
  coordinator.didInitialFormatting = true;
  const qsizetype caret = offsetOf(QStringLiteral("Second paragraph 40"));
  view().setSelectedRange(Range(caret, 0));
  stack.scroll->scrollToPoint(QPointF(0, 400));
  testwait::turn();
  const std::optional<MarkdownEditorProxy::NavigationPosition> position = proxy.captureNavigationPosition();
  ASSERT_TRUE(position);
  EXPECT_EQ(position->selectedRanges, QList<Range>{Range(caret, 0)});
  // Hands back all four captured parts; the hash ties them to the text they were taken from.
  const auto restore = [&] {
    proxy.restoreNavigationPosition(position->selectedRanges, position->selectionAffinity, position->scrollOrigin,
                                    position->textHash);
  };

  // One extra letter changes the text's hash, so the restore must leave both the caret at 3 and
  // the scroll origin at 0.
  QTest::keyClicks(&view(), QStringLiteral("x"));
  stack.scroll->scrollToPoint(QPointF(0, 0));
  view().setSelectedRange(Range(3, 0));
  restore();
  EXPECT_EQ(view().selectedRange(), Range(3, 0));
  EXPECT_EQ(stack.scroll->clipOrigin().y(), 0);

  testwait::turn();
  // Undo brings back the captured text, so the hash matches again and the same position becomes
  // usable.
  view().undo();
  view().setSelectedRange(Range(3, 0));
  // The caret's section is folded: restoring opens it.
  coordinator.setAllHeadingsFolded(true);
  ASSERT_EQ(view().headingFolds.sections.size(), 2u);
  restore();
  EXPECT_EQ(view().selectedRange(), Range(caret, 0));
  // Of the two folded sections only the caret's has opened.
  EXPECT_EQ(view().headingFolds.sections.size(), 1u);
  EXPECT_NEAR(stack.scroll->clipOrigin().y(), 400, 0.5);
  EXPECT_FALSE(coordinator.isRestoringNavigationSelection);

  // Ranges past the end are refused.
  proxy.restoreNavigationPosition({Range(view().string().size(), 1)}, platform::Affinity::downstream, QPointF(0, 0),
                                  position->textHash);
  EXPECT_EQ(view().selectedRange(), Range(caret, 0));
}

TEST_F(FindWindowTest, WindowRectOfTheTopOfTheTextIsNearTheWindowTop) {
  stack.scroll->scrollToPoint(QPointF(0, 0));
  testwait::turn();
  const std::optional<QRectF> rect = proxy.windowRect(QRectF(0, 0, 20, 10));
  ASSERT_TRUE(rect);
  EXPECT_NEAR(rect->y(), 0, 2);
  // The conversion only moves the rectangle; its size stays the same.
  EXPECT_EQ(rect->size(), QSizeF(20, 10));
  EXPECT_EQ(proxy.window(), &window);
}

// Built through the wrapper with the host's proxy, the way a host builds its editor.
TEST(FindWrapperWindowTest, AWrappedEditorFindsPaintsReplacesAndRefreshesThroughItsProxy) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
  test::WrapperHost host(findWindowDocument());
  // The colours and the proxy go into the wrapper before host.make(), which builds the editor from
  // it.
  host.wrapper.configuration.theme.findCurrentMatchHighlight = platform::Color::srgb(0, 0.8, 0);
  host.wrapper.configuration.theme.findMatchHighlight = platform::Color::srgb(0.9, 0.9, 0);
  auto proxy = std::make_shared<MarkdownEditorProxy>();
  // The test keeps its own share of the proxy and drives the editor through it, as a host would.
  host.wrapper.editorProxy = proxy;
  host.make();
  ASSERT_TRUE(host.showActive(QSize(700, 500)));
  NativeTextView& view = host.view();
  // The host's first update styles the whole text; here it is done once by hand.
  host.coordinator->restyleDocument({Range(0, view.string().size())}, std::nullopt);
  view.setFocus();
  testwait::turn();
  const QString original = view.string();
  const QColor current = QColor::fromRgbF(0, 0.8, 0);

  EXPECT_EQ(proxy->find(QStringLiteral("abcdef"), std::nullopt), (MarkdownEditorProxy::FindResult{1, 0}));
  // As in the hand-wired fixture, the eight source characters of "abc**def" form one match.
  ASSERT_EQ(host.coordinator->lastFindMatches, QList<Range>{Range(0, 8)});
  EXPECT_GT(findPaintedPixels(view, Range(0, 8), current), 20);
  EXPECT_EQ(view.string(), original);
  EXPECT_FALSE(view.undoManager()->canUndo());
  testshot::save(host.window, QStringLiteral("find-wrapper-highlight.png"));

  EXPECT_EQ(proxy->replace(QStringLiteral("abcdef"), QStringLiteral("xyz"), 0),
            (MarkdownEditorProxy::FindResult{0, 0}));
  EXPECT_TRUE(view.string().startsWith(QStringLiteral("xyz**** and more\n")));
  EXPECT_EQ(view.undoManager()->undoActionName(), QStringLiteral("Replace"));
  testwait::turn();
  view.undo();
  // A single undo must restore both the replaced and the removed part.
  EXPECT_EQ(view.string(), original);

  // Typing refreshes the search once, 0.3 s after the last key.
  std::vector<MarkdownEditorProxy::FindResult> heard;
  proxy->setOnFindResultsChange([&](MarkdownEditorProxy::FindResult result) { heard.push_back(result); });
  EXPECT_EQ(proxy->find(QStringLiteral("words"), 1), (MarkdownEditorProxy::FindResult{90, 1}));
  view.setSelectedRange(Range(view.string().indexOf(QStringLiteral("Title paragraph 2 ")), 0));
  for (QChar c : QStringLiteral("words ")) QTest::keyClicks(&view, QString(c));
  // Half the refresh delay; the later 400 ms wait outlasts a whole one and would reveal a second
  // refresh.
  testwait::run(150);
  EXPECT_TRUE(heard.empty());
  ASSERT_TRUE(testwait::until([&] { return !heard.empty(); }, 1000));
  testwait::run(400);
  // The word typed into paragraph 2 raises the count from 90 to 91 and comes after the current
  // match, whose index therefore stays 1.
  EXPECT_EQ(heard, (std::vector<MarkdownEditorProxy::FindResult>{{91, 1}}));
}

}  // namespace
}  // namespace nv
