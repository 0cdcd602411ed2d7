// SPDX-License-Identifier: GPL-3.0-or-later
// Selection changes end to end in a shown editor built through the wrapper:
// arrow keys reveal and hide bold markers and post the bold state, a drag
// restyles once on release, typing a wiki link reports it for completion
// and a chosen completion is one undo step, clicks select the source of
// math and image embeds, and an edit that must not scroll does not.
#include <QApplication>
#include <QTest>
#include <QUuid>

#include "MarkdownEngine/coordinator/InlineReplacementRequest.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/syntax/model/AttributeKeys.h"
#include "Platform/runtime/NotificationCenter.h"
#include "Platform/text/TextStorage.h"
#include "Platform/text/TextUtil.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/WrapperHost.h"

namespace nv {
namespace {

using platform::Range;

// Drives one wrapped editor per test with synthetic Qt events and checks what comes back. open()
// has to run first in each test, because host is null until then and view() and coordinator()
// dereference it. It hooks the wrapper's caret rectangle and inline selection callbacks so that
// they append to log, rects and states, which the tests read after giving the event loop a turn.
// Restyles are observed from the other side, through the coordinator's restyleRequests, which a
// test clears before the step it wants to measure.
class InlineSelectionWindowTest : public ::testing::Test {
 protected:
  // A skip raised in SetUp keeps the test body from running, so no test reaches a null host on
  // another platform.
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
  }
  // Builds and shows the editor, styles the whole text and focuses the view.
  void open(const QString& text, QSize size = QSize(700, 400)) {
    host = std::make_unique<test::WrapperHost>(text);
    // The bus name is set before make(), as are both callbacks below, so the editor is built with
    // them in place. An observer must use the same boldName() to hear the posts.
    host->wrapper.configuration.services.bus.selectionBoldDidChange = boldName();
    host->wrapper.onCaretRectChange = [this](QRectF rect) {
      log.push_back(QStringLiteral("rect"));
      rects.push_back(rect);
    };
    host->wrapper.onInlineSelectionChange = [this](const std::optional<InlineSelectionState>& state) {
      log.push_back(QStringLiteral("state"));
      states.push_back(state);
    };
    host->make();
    // The ASSERT macros return without a value, so open() has to stay void.
    ASSERT_TRUE(host->show(size));
    host->window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host->window));
    host->coordinator->restyleDocument({Range(0, view().string().size())}, std::nullopt);
    view().setFocus();
    testwait::turn();
  }
  static QString boldName() { return QStringLiteral("test.inlineSelection.bold"); }
  NativeTextView& view() { return host->view(); }
  NativeTextViewCoordinator& coordinator() { return *host->coordinator; }
  // Returns a widget point just inside the character after `location`: 2 to the right of its caret
  // edge, at half the caret's height. It measures the layout at the time of the call, so take a
  // fresh point after anything that may reveal or hide markers.
  QPoint pointAt(qsizetype location) {
    const QRectF caret = view().caretRectForLocation(location, platform::Affinity::downstream);
    return view().widgetFromView(QPointF(caret.x() + 2, caret.center().y())).toPoint();
  }
  void pressKey(Qt::Key key, int times = 1) {
    for (int i = 0; i < times; ++i) QTest::keyClick(&view(), key);
  }
  // The distinct paragraphs of the restyles recorded since the last call.
  std::set<qsizetype> takeRestyledParagraphs() {
    // Each dirty range is reduced to the start of the paragraph it begins in, so a range at 24 in
    // the bold test counts as 19. The set drops repeats, so it tells where restyles happened but
    // not how many. Clearing the requests makes the next call, or an empty() check, see just what
    // follows.
    std::set<qsizetype> starts;
    const QString text = view().string();
    for (const auto& request : coordinator().restyleRequests)
      for (const Range& range : request.dirtyRanges)
        starts.insert(platform::textutil::paragraphRange(text, range).location);
    coordinator().restyleRequests.clear();
    return starts;
  }

  std::unique_ptr<test::WrapperHost> host;
  // Keeps the order in which the two callbacks fire, which the separate rects and states vectors
  // cannot show.
  std::vector<QString> log;
  std::vector<QRectF> rects;
  // An empty optional is an entry too: it records that the editor reported no inline selection.
  std::vector<std::optional<InlineSelectionState>> states;
};

TEST_F(InlineSelectionWindowTest, ArrowKeysRevealBoldMarkersAndPostTheBoldState) {
  // "Some " starts at 19, the bold token spans 24..32.
  open(QStringLiteral("Plain words here.\n\nSome **bold** text.\n\nEnd line."));
  std::vector<bool> bold;
  auto& center = platform::NotificationCenter::defaultCenter();
  // The observer writes to the local `bold` by reference, so it is removed at the end of the test,
  // before that vector goes away.
  const auto token = center.addObserver(boldName(), nullptr, [&](const platform::Notification& n) {
    bold.push_back(n.userInfo.value(QStringLiteral("isBold")).toBool());
  });
  view().setSelectedRange(Range(20, 0));
  testwait::turn();
  testshot::save(host->window, QStringLiteral("inline-selection-bold-hidden.png"));
  // Placing the caret may itself restyle and post, so both records are emptied before the first
  // key.
  coordinator().restyleRequests.clear();
  bold.clear();

  pressKey(Qt::Key_Right);  // plain text: nothing depends on the caret
  EXPECT_EQ(view().selectedRange(), Range(21, 0));
  EXPECT_TRUE(coordinator().restyleRequests.empty());
  // One caret move gives exactly one post, even when nothing was restyled.
  EXPECT_EQ(bold, std::vector<bool>{false});

  // Six steps from 21 end at 27, past the two asterisks at 24 and 25 and the "b" at 26.
  pressKey(Qt::Key_Right, 6);  // into "bold"
  EXPECT_EQ(view().selectedRange(), Range(27, 0));
  EXPECT_FALSE(coordinator().activeTokenIndices.isEmpty());
  EXPECT_EQ(takeRestyledParagraphs(), std::set<qsizetype>{19});
  EXPECT_TRUE(bold.back());
  testwait::turn();
  testshot::save(host->window, QStringLiteral("inline-selection-bold-revealed.png"));

  pressKey(Qt::Key_Right);  // still inside: nothing changes
  EXPECT_TRUE(coordinator().restyleRequests.empty());
  pressKey(Qt::Key_Down);  // out of the paragraph
  EXPECT_TRUE(coordinator().activeTokenIndices.isEmpty());
  EXPECT_TRUE(takeRestyledParagraphs().contains(19));
  EXPECT_FALSE(bold.back());
  center.removeObserver(token);
}

TEST_F(InlineSelectionWindowTest, ADragRestylesOnceWhenTheButtonIsReleased) {
  open(QStringLiteral("First paragraph of plain words.\n\nA **bold** and *italic* line.\n\nLast one."));
  QTest::mousePress(&view(), Qt::LeftButton, {}, pointAt(3));
  // Drops whatever the press caused, so the counts below belong to the drag alone.
  coordinator().restyleRequests.clear();
  for (qsizetype location : {8, 20, 36, 40, 45, 52}) QTest::mouseMove(&view(), pointAt(location));
  // The drag runs from about 3 to about 52, some 49 characters. The bound is loose because a point
  // may resolve to either side of a character.
  EXPECT_GT(view().selectedRange().length, 40);
  // While the button is down the work is only noted in needsRestyleAfterDrag; the release turns it
  // into a single request and clears the flag.
  EXPECT_TRUE(coordinator().restyleRequests.empty());
  EXPECT_TRUE(coordinator().needsRestyleAfterDrag);
  QTest::mouseRelease(&view(), Qt::LeftButton, {}, pointAt(52));
  EXPECT_EQ(coordinator().restyleRequests.size(), 1u);
  EXPECT_FALSE(coordinator().needsRestyleAfterDrag);
  testshot::save(host->window, QStringLiteral("inline-selection-drag.png"));
}

TEST_F(InlineSelectionWindowTest, TypingAWikiLinkReportsItAndACompletionIsOneUndoStep) {
  open(QStringLiteral("Notes: \n\nEnd."));
  view().setSelectedRange(Range(7, 0));
  testwait::turn();
  log.clear();
  QTest::keyClicks(&view(), QStringLiteral("[[Pl"));
  testwait::turn();
  // Four characters were typed; the editor supplied the closing "]]" itself.
  ASSERT_EQ(view().string(), QStringLiteral("Notes: [[Pl]]\n\nEnd."));
  ASSERT_GE(log.size(), 2u);
  // The rectangle arrives before the state, so a host already knows where the link is when it
  // learns of it.
  EXPECT_EQ(log[log.size() - 2], QStringLiteral("rect"));
  EXPECT_EQ(log.back(), QStringLiteral("state"));
  ASSERT_TRUE(states.back());
  // A copy, because the click below adds newer states while the completion still needs this
  // selection.
  const InlineSelectionState typed = *states.back();
  EXPECT_EQ(typed.kind, InlineSelectionKind::wikiLink);
  // The range covers the brackets as well: "[[Pl]]" is 6 characters from 7.
  EXPECT_EQ(typed.selection.displayRange, Range(7, 6));
  EXPECT_EQ(typed.selection.placeholder, QStringLiteral("[[Pl]]"));
  EXPECT_TRUE(host->wikiLinkActive);
  // The rectangle covers the link on screen.
  const QRectF link = view().widgetFromView(rects.back());
  EXPECT_TRUE(link.adjusted(-1, -1, 1, 1).contains(QPointF(pointAt(8))));
  testshot::save(host->window, QStringLiteral("inline-selection-wikilink-typed.png"));

  // Entering a link with the mouse offers nothing.
  QTest::mouseClick(&view(), Qt::LeftButton, {}, pointAt(10));
  testwait::turn();
  EXPECT_FALSE(states.back());
  EXPECT_FALSE(host->wikiLinkActive);

  // The earlier selection still fits, since the click moved the caret but left the text alone. The
  // replacement is in stored form: "[[Planet|N7]]" is shown as "[[Planet]]", and N7 moves into an
  // attribute on the name, read at 9, its first character. The caret lands after the link, at 7 +
  // 10 = 17.
  const InlineReplacementRequest request{QUuid::createUuid(), QStringLiteral("doc-1"), typed.selection,
                                         QStringLiteral("[[Planet|N7]]"), false};
  coordinator().applyInlineReplacement(request, view());
  EXPECT_EQ(view().string(), QStringLiteral("Notes: [[Planet]]\n\nEnd."));
  EXPECT_EQ(view().selectedRange(), Range(17, 0));
  EXPECT_EQ(view().textStorage().attribute(attr::wikiLinkID(), 9).toString(), QStringLiteral("N7"));
  testwait::turn();
  testshot::save(host->window, QStringLiteral("inline-selection-wikilink-completed.png"));
  QTest::keyClick(&view(), Qt::Key_Z, Qt::ControlModifier);
  // One undo takes back the completion and leaves the typed "[[Pl]]", so the typing stays a
  // separate step.
  EXPECT_EQ(view().string(), QStringLiteral("Notes: [[Pl]]\n\nEnd."));
}

TEST_F(InlineSelectionWindowTest, AnImageEmbedIsReportedOnlyBetweenItsBrackets) {
  open(QStringLiteral("Intro\n\n\n\nEnd."));
  view().setSelectedRange(Range(7, 0));
  QTest::keyClicks(&view(), QStringLiteral("![[ca"));
  testwait::turn();
  ASSERT_EQ(view().string(), QStringLiteral("Intro\n\n![[ca]]\n\nEnd."));
  ASSERT_TRUE(states.back());
  EXPECT_EQ(states.back()->kind, InlineSelectionKind::imageEmbed);
  // The range starts at the "!", so it is one longer than a wiki link with the same name: 7
  // characters from 7.
  EXPECT_EQ(states.back()->selection.displayRange, Range(7, 7));
  EXPECT_EQ(states.back()->selection.placeholder, QStringLiteral("![[ca]]"));
  EXPECT_FALSE(host->wikiLinkActive);
  // This flag follows the caret's line, while the reported state follows the brackets, which is
  // why the two part after the End key below.
  EXPECT_TRUE(coordinator().isImageEmbedActive);

  pressKey(Qt::Key_End);  // after "]]", still on the embed's line
  testwait::turn();
  EXPECT_EQ(view().selectedRange(), Range(14, 0));
  EXPECT_FALSE(states.back());
  EXPECT_TRUE(coordinator().isImageEmbedActive);
  pressKey(Qt::Key_Down);
  testwait::turn();
  EXPECT_FALSE(coordinator().isImageEmbedActive);
}

TEST_F(InlineSelectionWindowTest, AClickIntoMathOrAnImageEmbedSelectsItsSource) {
  open(QStringLiteral("Euler: $e^{i\\pi}+1=0$ done.\n\nPicture ![[cat.png]] here.\n\nTail."));
  const QString text = view().string();
  const qsizetype math = text.indexOf(u'$');
  QTest::mouseClick(&view(), Qt::LeftButton, {}, pointAt(math + 4));
  testwait::turn();
  // The dollar signs stay outside the selection: the formula between them is 12 characters long.
  EXPECT_EQ(view().selectedRange(), Range(math + 1, 12));
  testshot::save(host->window, QStringLiteral("inline-selection-math-click.png"));

  const qsizetype embed = text.indexOf(QStringLiteral("![["));
  QTest::mouseClick(&view(), Qt::LeftButton, {}, pointAt(embed + 5));
  testwait::turn();
  // Skipping the three characters of "![[" leaves the 7 of "cat.png".
  EXPECT_EQ(view().selectedRange(), Range(embed + 3, 7));
}

TEST_F(InlineSelectionWindowTest, ASuppressedRevealScrollsNothingOnceAndCentringStillScrolls) {
  QString text;
  for (int i = 0; i < 120; ++i) text += QStringLiteral("Line %1 of a long text.\n").arg(i);
  open(text);
  // The baseline for every check below; 120 lines are far taller than the 400 high window, so an
  // unsuppressed reveal near the end would move it.
  const qreal top = host->scroll->clipOrigin().y();
  view().suppressAutoRevealOnce = true;
  view().scrollRangeToVisible(Range(text.size() - 3, 0));
  EXPECT_EQ(host->scroll->clipOrigin().y(), top);
  EXPECT_FALSE(view().suppressAutoRevealOnce);

  // The flag has to be set again, because the swallowed scroll above used it up.
  view().suppressAutoRevealOnce = true;
  view().setSelectedRange(Range(text.size() / 2, 0));
  testwait::turn();  // the selection's own reveal is swallowed
  EXPECT_EQ(host->scroll->clipOrigin().y(), top);
  view().suppressAutoRevealOnce = true;
  view().centerSelectionInVisibleArea();
  EXPECT_GT(host->scroll->clipOrigin().y(), top + 100);
  // Centring neither obeys the flag nor consumes it, so it stays set for the next automatic
  // reveal.
  EXPECT_TRUE(view().suppressAutoRevealOnce);
}

}  // namespace
}  // namespace nv
