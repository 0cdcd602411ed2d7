// SPDX-License-Identifier: GPL-3.0-or-later
// Heading folds end to end in a shown editor with its coordinator wired as
// the embedding wires it: the outline report after typing, the chevrons
// under the pointer, a click that folds a section, the caret and the delete
// keys around hidden text, revealing a heading and the current heading.
#include <QApplication>
#include <QMainWindow>
#include <QTest>

#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/view/ClampedScrollView.h"
#include "MarkdownEngine/view/EditorHeadingFoldButton.h"
#include "Platform/layout/LayoutManager.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/text/TextStorage.h"
#include "Platform/textview/TextViewFrame.h"
#include "Platform/view/HostedView.h"
#include "tests/support/EditorViewWindow.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/WrapperHost.h"

namespace nv {
namespace {

using platform::Range;

QString nestedHeadingsDocument() {
  QString text;
  const auto paragraphs = [&text](int count, const QString& name) {
    for (int i = 0; i < count; ++i)
      text += QStringLiteral("%1 paragraph %2 with a few words to read.\n").arg(name).arg(i);
  };
  text += QStringLiteral("# Chapter **One**\n");
  paragraphs(6, QStringLiteral("Intro"));
  text += QStringLiteral("## Section `A` ##\n");
  paragraphs(8, QStringLiteral("Body A"));
  text += QStringLiteral("## Section B\n");
  paragraphs(8, QStringLiteral("Body B"));
  text += QStringLiteral("# Chapter Two\n");
  paragraphs(40, QStringLiteral("Body two"));
  return text;
}

// The shown button standing for the heading at `line`, if any.
EditorHeadingFoldButton* shownFoldButton(const NativeTextView& view, qsizetype line) {
  for (const auto& button : view.headingFoldButtons) {
    if (button && !button->isButtonHidden() && button->heading == line) return button;
  }
  return nullptr;
}

// The middle of the heading line at `line`, in the text view's widget coordinates.
QPoint headingLineCentre(NativeTextView& view, qsizetype line) {
  view.layoutManager().ensureLayout(Range(line, 0));
  const QRectF frame = view.layoutManager().fragmentForLocation(line)->layoutFragmentFrame();
  const QPointF inView(view.textContainerOrigin().x() + 30,
                       view.textContainerOrigin().y() + frame.top() + frame.height() / 2);
  return view.widgetFromView(inView).toPoint();
}

class HeadingFoldWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    NativeTextView& v = view();
    v.setTextContainerInset(QSizeF(40, 0));
    MarkdownEditorConfiguration configuration = MarkdownEditorConfiguration::defaults();
    configuration.showsHeadingFoldControls = true;
    v.setConfiguration(configuration);
    coordinator.setConfiguration(configuration);
    test::showInWindow(stack, window, 1);
    ASSERT_FALSE(HasFatalFailure());
    v.setDelegate(&coordinator);
    coordinator.setTextView(&v);
    coordinator.onOutlineChange = [this](const QList<MarkdownOutlineItem>& items) { outlines.push_back(items); };
    coordinator.onCurrentHeadingChange = [this](std::optional<int> index) { currentHeadings.push_back(index); };
    v.setString(nestedHeadingsDocument());
    v.refreshViewportLayout();
    // What the embedding does once the view exists.
    coordinator.scheduleOutlineReport(true);
    ASSERT_TRUE(testwait::until([&] { return !outlines.empty(); }));
    testwait::turn();
  }
  void TearDown() override { view().setDelegate(nullptr); }

  NativeTextView& view() { return *stack.view; }
  ViewportLayout& layout() { return stack.layout(); }
  qsizetype offsetOf(const QString& s) { return view().string().indexOf(s); }
  // The button standing for the heading at `line`, if shown.
  EditorHeadingFoldButton* buttonFor(qsizetype line) { return shownFoldButton(view(), line); }
  QPoint headingLinePoint(qsizetype line) { return headingLineCentre(view(), line); }
  // A heading's top on screen (viewport y).
  qreal shownTop(qsizetype line) {
    view().layoutManager().ensureLayout(Range(line, 0));
    return view().frame().y() + view().textContainerOrigin().y() +
           view().layoutManager().fragmentForLocation(line)->layoutFragmentFrame().top() -
           stack.scroll->clipOrigin().y();
  }

  test::EditorViewStack stack{nullptr, new ClampedScrollView};
  QMainWindow window;
  QString hostText;
  bool wikiLinkActive = false;
  NativeTextViewCoordinator coordinator{
      Binding<QString>::to(hostText), QStringLiteral("Body"), 14, Binding<bool>::to(wikiLinkActive), nullptr, nullptr};
  std::vector<QList<MarkdownOutlineItem>> outlines;
  std::vector<std::optional<int>> currentHeadings;
};

TEST_F(HeadingFoldWindowTest, TypingReportsTheCleanedOutlineOnceAfterTheBurstAndOnlyWhenItChanged) {
  ASSERT_EQ(outlines.size(), 1u);
  EXPECT_EQ(outlines[0], (QList<MarkdownOutlineItem>{
                             {0, 1, "Chapter One"}, {1, 2, "Section A"}, {2, 2, "Section B"}, {3, 1, "Chapter Two"}}));
  // Typing in a body: the text delegate asks for a report after each change; the items stay the same.
  const auto typeAt = [this](qsizetype location, const QString& keys) {
    view().setSelectedRange(Range(location, 0));
    for (QChar c : keys) {
      QTest::keyClicks(&view(), QString(c));
      coordinator.scheduleOutlineReport(false);
    }
  };
  typeAt(offsetOf(QStringLiteral("Intro paragraph 1")), QStringLiteral("abc "));
  testwait::run(450);
  EXPECT_EQ(outlines.size(), 1u);
  // Typing in a heading: one report, 0.3 s after the last key.
  typeAt(offsetOf(QStringLiteral("Chapter Two")) + 11, QStringLiteral(" end"));
  testwait::run(200);
  EXPECT_EQ(outlines.size(), 1u);
  ASSERT_TRUE(testwait::until([&] { return outlines.size() == 2; }, 1000));
  EXPECT_EQ(outlines[1][3].title, QStringLiteral("Chapter Two end"));
  testwait::run(400);
  EXPECT_EQ(outlines.size(), 2u);
}

TEST_F(HeadingFoldWindowTest, HoverShowsTheChevronAndAClickFoldsTheSection) {
  // Scroll so that an intro paragraph is at the top of the visible area.
  const qsizetype introLine = offsetOf(QStringLiteral("Intro paragraph 2"));
  coordinator.revealHeading(0, false);
  stack.scroll->scrollToPoint(QPointF(0, stack.scroll->clipOrigin().y() + shownTop(introLine)));
  testwait::turn();
  testwait::turn();
  const std::optional<qsizetype> topParagraph = layout().paragraphStartAtVisibleOffset(0);
  ASSERT_EQ(topParagraph, introLine);
  const qreal introTop = shownTop(introLine);

  const qsizetype sectionA = offsetOf(QStringLiteral("## Section `A`"));
  const qsizetype sectionB = offsetOf(QStringLiteral("## Section B"));
  EditorHeadingFoldButton* button = buttonFor(sectionA);
  ASSERT_NE(button, nullptr);
  // The pointer may rest wherever an earlier window left it: start from a body line.
  QTest::mouseMove(&view(), headingLinePoint(introLine));
  EXPECT_TRUE(testwait::until([&] { return !button->isChevronVisible(); }, 2000));
  QTest::mouseMove(&view(), headingLinePoint(sectionA));
  ASSERT_TRUE(testwait::until([&] { return button->isChevronVisible(); }, 2000));
  EXPECT_EQ(button->symbolName(), QStringLiteral("chevron.down"));
  EXPECT_EQ(button->accessibleName(), QStringLiteral("Collapse Section"));
  EXPECT_EQ(button->toolTip(), QStringLiteral("Collapse Section"));
  EXPECT_FALSE(buttonFor(sectionB)->isChevronVisible());
  testshot::save(window, QStringLiteral("heading-fold-hover.png"));

  const qreal sectionBTop = shownTop(sectionB);
  const qreal bodyHeight = shownTop(sectionB) - shownTop(offsetOf(QStringLiteral("Body A paragraph 0")));
  QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
  ASSERT_EQ(view().headingFolds.sections.size(), 1u);
  EXPECT_EQ(view().headingFolds.sections[0].heading, sectionA);
  ASSERT_TRUE(testwait::until([&] { return buttonFor(sectionA) && buttonFor(sectionA)->isCollapsed == true; }, 2000));
  EXPECT_EQ(buttonFor(sectionA)->symbolName(), QStringLiteral("chevron.right"));
  EXPECT_EQ(buttonFor(sectionA)->accessibleName(), QStringLiteral("Expand Section"));
  EXPECT_NEAR(shownTop(sectionB), sectionBTop - bodyHeight, 1.0);
  EXPECT_EQ(layout().paragraphStartAtVisibleOffset(0), topParagraph);
  EXPECT_NEAR(shownTop(introLine), introTop, 1.0);
  QTest::mouseMove(&view(), headingLinePoint(sectionA));
  ASSERT_TRUE(testwait::until([&] { return buttonFor(sectionA)->isChevronVisible(); }, 2000));
  testshot::save(window, QStringLiteral("heading-fold-folded.png"));

  // A caret placed in the hidden body lands by the direction it came from.
  const qsizetype hidden = offsetOf(QStringLiteral("Body A paragraph 3"));
  const qsizetype headingEnd = sectionA + QStringLiteral("## Section `A` ##").size();
  view().setSelectedRange(Range(introLine, 0));
  view().setSelectedRange(Range(hidden, 0));
  EXPECT_EQ(view().selectedRange(), Range(sectionB, 0));
  view().setSelectedRange(Range(hidden, 0));
  EXPECT_EQ(view().selectedRange(), Range(headingEnd, 0));

  // Backspace right after the hidden body opens it and deletes nothing; a second one deletes.
  const QString before = view().string();
  view().setSelectedRange(Range(sectionB, 0));
  QTest::keyClick(&view(), Qt::Key_Backspace);
  EXPECT_EQ(view().string(), before);
  EXPECT_TRUE(view().headingFolds.sections.empty());
  QTest::keyClick(&view(), Qt::Key_Backspace);
  EXPECT_EQ(view().string().size(), before.size() - 1);

  // A click where no chevron shows reaches the text.
  QTest::mouseMove(&view(), headingLinePoint(offsetOf(QStringLiteral("Intro paragraph 4"))));
  testwait::turn();
  for (const auto& b : view().headingFoldButtons) EXPECT_FALSE(b && b->isChevronVisible());
}

TEST_F(HeadingFoldWindowTest, TypingAtAFoldedHeadingsLineStartDropsItsFold) {
  const qsizetype sectionA = offsetOf(QStringLiteral("## Section `A`"));
  coordinator.toggleHeadingFold(1);
  ASSERT_EQ(view().headingFolds.sections.size(), 1u);
  view().setSelectedRange(Range(sectionA, 0));
  QTest::keyClicks(&view(), QStringLiteral("x"));
  EXPECT_TRUE(view().headingFolds.sections.empty());
}

TEST_F(HeadingFoldWindowTest, RevealingAHiddenHeadingOpensItsSectionAndScrollsItToTheTop) {
  stack.scroll->setContentInsets(platform::EdgeInsets{30, 0, 0, 0});
  coordinator.toggleHeadingFold(0);
  ASSERT_EQ(view().headingFolds.sections.size(), 1u);
  coordinator.revealHeading(2, true);
  EXPECT_TRUE(view().headingFolds.sections.empty());
  const qsizetype sectionB = offsetOf(QStringLiteral("## Section B"));
  EXPECT_EQ(view().selectedRange(), Range(sectionB + 3, 0));
  EXPECT_TRUE(view().hasFocus());
  EXPECT_NEAR(shownTop(sectionB), 30, 1.0);
  testwait::turn();
  testshot::save(window, QStringLiteral("heading-fold-revealed.png"));
}

TEST_F(HeadingFoldWindowTest, TheCurrentHeadingFollowsTheVisibleTextAtMostEveryTenthOfASecondWhileScrolling) {
  double now = 100;
  coordinator.mediaClock = [&now] { return now; };
  currentHeadings.clear();
  coordinator.revealHeading(3, false);
  ASSERT_FALSE(currentHeadings.empty());
  EXPECT_EQ(currentHeadings.back(), 3);
  // Scrolling within a section reports nothing new.
  const std::size_t reported = currentHeadings.size();
  stack.scroll->scrollToPoint(stack.scroll->clipOrigin() + QPointF(0, 40));
  coordinator.scheduleCurrentHeadingReport();
  testwait::turn();
  EXPECT_EQ(currentHeadings.size(), reported);

  // A live scroll to the top: the report waits until 0.1 s after the last one.
  layout().isLiveScrolling = true;
  now += 0.02;
  stack.scroll->scrollToPoint(QPointF(0, 0));
  coordinator.scheduleCurrentHeadingReport();
  coordinator.scheduleCurrentHeadingReport();
  testwait::turn();
  EXPECT_EQ(currentHeadings.size(), reported);
  ASSERT_TRUE(testwait::until([&] { return currentHeadings.size() > reported; }, 1000));
  EXPECT_EQ(currentHeadings.back(), 0);
  layout().isLiveScrolling = false;
}

TEST_F(HeadingFoldWindowTest, ANarrowMarginShowsNoButtons) {
  ASSERT_NE(buttonFor(0), nullptr);
  view().setTextContainerInset(QSizeF(10, 0));
  view().updateHeadingFoldButtons();
  for (const auto& b : view().headingFoldButtons) EXPECT_TRUE(!b || b->isButtonHidden());
}

// Built through the wrapper, the way a host builds its editor: the wrapper
// asks for the first outline, the text change pipeline for the next ones, and
// the chevrons sit in the margin of the reading column.
TEST(HeadingFoldWrapperWindowTest, AWrappedEditorReportsItsOutlineAfterTypingAndFoldsUnderThePointer) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
  test::WrapperHost host(nestedHeadingsDocument());
  host.wrapper.configuration.showsHeadingFoldControls = true;
  host.wrapper.configuration.readingWidth = 500.0;
  std::vector<QList<MarkdownOutlineItem>> outlines;
  host.wrapper.onOutlineChange = [&](const QList<MarkdownOutlineItem>& items) { outlines.push_back(items); };
  host.make();
  ASSERT_TRUE(host.showActive(QSize(800, 600)));
  NativeTextView& view = host.view();
  // The host's first update styles the whole text; here it is done once by hand.
  host.coordinator->restyleDocument({Range(0, view.string().size())}, std::nullopt);
  view.setFocus();
  ASSERT_TRUE(testwait::until([&] { return !outlines.empty(); }));
  ASSERT_EQ(outlines[0].size(), 4);
  EXPECT_EQ(outlines[0][1].title, QStringLiteral("Section A"));

  // Typing in a heading: one report, 0.3 s after the last key.
  view.setSelectedRange(Range(view.string().indexOf(QStringLiteral("Chapter Two")) + 11, 0));
  for (QChar c : QStringLiteral(" end")) QTest::keyClicks(&view, QString(c));
  testwait::run(200);
  EXPECT_EQ(outlines.size(), 1u);
  ASSERT_TRUE(testwait::until([&] { return outlines.size() == 2; }, 1000));
  EXPECT_EQ(outlines[1][3].title, QStringLiteral("Chapter Two end"));
  testwait::run(400);
  EXPECT_EQ(outlines.size(), 2u);

  // Typing revealed the last chapter; back at the top, the pointer over a
  // heading shows its chevron and a click on it folds the section.
  host.wheel(-3000);
  ASSERT_TRUE(testwait::until([&] { return host.scroll->clipOrigin().y() <= 0; }, 2000));
  const qsizetype sectionA = view.string().indexOf(QStringLiteral("## Section `A`"));
  const qsizetype sectionB = view.string().indexOf(QStringLiteral("## Section B"));
  ASSERT_TRUE(testwait::until([&] { return shownFoldButton(view, sectionA) != nullptr; }, 2000));
  EditorHeadingFoldButton* button = shownFoldButton(view, sectionA);
  EXPECT_LT(button->mapTo(&view, QPoint(0, 0)).x() + button->width(),
            view.widgetFromView(view.textContainerOrigin()).x() + 1);
  QTest::mouseMove(&view, headingLineCentre(view, sectionA));
  ASSERT_TRUE(testwait::until([&] { return button->isChevronVisible(); }, 2000));
  EXPECT_FALSE(shownFoldButton(view, sectionB)->isChevronVisible());
  testshot::save(host.window, QStringLiteral("heading-fold-wrapper-hover.png"));
  QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
  ASSERT_EQ(view.headingFolds.sections.size(), 1u);
  EXPECT_EQ(view.headingFolds.sections[0].heading, sectionA);
  ASSERT_TRUE(testwait::until(
      [&] { return shownFoldButton(view, sectionA) && shownFoldButton(view, sectionA)->isCollapsed == true; }, 2000));
  EXPECT_EQ(shownFoldButton(view, sectionA)->symbolName(), QStringLiteral("chevron.right"));
  EXPECT_EQ(host.hostText, view.string());
  testshot::save(host.window, QStringLiteral("heading-fold-wrapper-folded.png"));
}

}  // namespace
}  // namespace nv
