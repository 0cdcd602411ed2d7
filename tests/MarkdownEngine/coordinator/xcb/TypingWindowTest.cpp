// SPDX-License-Identifier: GPL-3.0-or-later
// Typing into a shown editor whose coordinator is the text view's delegate:
// each key restyles the caret's paragraph and its neighbours, a third
// backtick restyles everything, and the stored form reaches the host's
// binding one turn later without the host's undo manager recording it.
#include <QApplication>
#include <QMainWindow>
#include <QTest>

#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/view/ViewportLayout.h"
#include "Platform/runtime/UndoManager.h"
#include "Platform/text/TextStorage.h"
#include "Platform/text/TextUtil.h"
#include "tests/support/EditorViewWindow.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/ShownCoordinatorTest.h"
#include "tests/support/WindowScreenshot.h"

namespace nv {
namespace {

using platform::Range;

std::set<std::pair<qsizetype, qsizetype>> typingRestyled(const NativeTextViewCoordinator& coordinator) {
  std::set<std::pair<qsizetype, qsizetype>> ranges;
  if (coordinator.restyleRequests.empty()) return ranges;
  for (const Range& range : coordinator.restyleRequests.back().dirtyRanges)
    if (!range.isNotFound() && range.length > 0) ranges.insert({range.location, range.length});
  return ranges;
}

std::pair<qsizetype, qsizetype> typingParagraph(const QString& text, qsizetype location) {
  const Range range = platform::textutil::paragraphRange(text, Range(location, 0));
  return {range.location, range.length};
}

using TypingWindowTest = test::ShownCoordinatorTest;

TEST_F(TypingWindowTest, KeysRestyleTheirParagraphsAndReachTheBindingOneTurnLater) {
  QString stored = QStringLiteral("# Notes\n\nSee [[Target|note-7]] for the plan.\n\n");
  for (int i = 0; i < 3000; ++i) stored += QStringLiteral("Paragraph %1 of the long document.\n").arg(i);
  platform::UndoManager hostUndo;
  std::vector<bool> registrationDuringWrite;
  coordinator.text.set = [&](const QString& value) {
    hostText = value;
    registrationDuringWrite.push_back(hostUndo.isUndoRegistrationEnabled());
  };
  NativeTextView& view = *stack.view;
  coordinator.rebuildDocument(stored, &view, true, false, std::nullopt, false);
  coordinator.externalUndoManager = &hostUndo;
  testwait::turn();
  ASSERT_TRUE(view.string().startsWith(QStringLiteral("# Notes\n\nSee [[Target]] for the plan.")));

  // One key in the middle of the first screen.
  const qsizetype caret = view.string().indexOf(QStringLiteral("Paragraph 5 ")) + 9;
  view.setSelectedRange(Range(caret, 0));
  coordinator.restyleRequests.clear();
  const quint64 version = coordinator.parsedDocumentVersion;
  QTest::keyClicks(&view, QStringLiteral("s"));
  const QString shown = view.string();
  ASSERT_EQ(shown.mid(caret - 9, 12), QStringLiteral("Paragraphs 5"));
  EXPECT_EQ(coordinator.parsedDocumentVersion, version + 1);
  const std::pair<qsizetype, qsizetype> line = typingParagraph(shown, caret);
  EXPECT_EQ(typingRestyled(coordinator),
            (std::set{typingParagraph(shown, line.first - 1), line, typingParagraph(shown, line.first + line.second)}));
  EXPECT_TRUE(hostText.isEmpty());
  testwait::turn();
  EXPECT_TRUE(hostText.startsWith(QStringLiteral("# Notes\n\nSee [[Target|note-7]] for the plan.\n\nParagraph 0")));
  EXPECT_TRUE(hostText.contains(QStringLiteral("Paragraphs 5 of")));
  EXPECT_EQ(hostText.size(), stored.size() + 1);
  EXPECT_EQ(registrationDuringWrite, std::vector<bool>{false});

  // Backticks on a new line: the third opens a fence, the fourth changes nothing.
  const qsizetype lineStart = view.string().indexOf(QStringLiteral("Paragraph 8 "));
  view.setSelectedRange(Range(lineStart - 1, 0));
  QTest::keyClick(&view, Qt::Key_Return);
  const std::pair<qsizetype, qsizetype> whole{0, view.string().size() + 3};
  QTest::keyClicks(&view, QStringLiteral("``"));
  EXPECT_FALSE(typingRestyled(coordinator).contains({0, view.string().size()}));
  QTest::keyClicks(&view, QStringLiteral("`"));
  EXPECT_EQ(typingRestyled(coordinator), std::set{whole});
  QTest::keyClicks(&view, QStringLiteral("`"));
  EXPECT_FALSE(typingRestyled(coordinator).contains({0, view.string().size()}));
  // Closing the fence two lines further down restyles everything again.
  view.setSelectedRange(Range(view.string().indexOf(QStringLiteral("Paragraph 10 ")), 0));
  QTest::keyClicks(&view, QStringLiteral("```"));
  EXPECT_TRUE(typingRestyled(coordinator).contains({0, view.string().size()}));
  QTest::keyClick(&view, Qt::Key_Return);
  testwait::turn();
  testshot::save(window, QStringLiteral("coordinator-typing-fence.png"));
}

// A long document opens with a styled prefix; a jump into the deferred rest
// styles exactly the blocks about to be laid out, before they show.
TEST_F(TypingWindowTest, AJumpIntoDeferredTextStylesItBeforeLayout) {
  QString stored;
  for (int i = 0; stored.size() < 300000; ++i)
    stored += QStringLiteral("## Section %1\n\nSome **bold** words in section %1.\n\n").arg(i);
  coordinator.deferredStylingIdleSeconds = [] { return 0.0; };  // the user keeps typing: no slices
  NativeTextView& view = *stack.view;
  ViewportLayout& viewport = view.viewportLayout();
  viewport.styleBeforeLayout = [self = QPointer<NativeTextViewCoordinator>(&coordinator)](Range range) {
    return self ? self->styleDeferredRanges(range) : ViewportLayout::largestOffset;
  };
  coordinator.rebuildDocument(stored, &view, true, false, std::nullopt, false);
  testwait::turn();
  ASSERT_EQ(coordinator.deferredStyle.ranges.size(), 1);
  const qsizetype prefixEnd = coordinator.deferredStyle.ranges.front().location;
  coordinator.restyleRequests.clear();

  const qsizetype middle = view.string().indexOf(QStringLiteral("## Section"), stored.size() / 2);
  view.setSelectedRange(Range(middle, 0));
  view.scrollRangeToVisible(Range(middle, 0));
  testwait::run(100);
  ASSERT_TRUE(viewport.isRunValid);
  ASSERT_GT(viewport.runStart, prefixEnd);
  ASSERT_FALSE(coordinator.restyleRequests.empty());
  // The laid-out run is styled; the text far below and above stays deferred.
  for (const Range& deferred : std::as_const(coordinator.deferredStyle.ranges))
    EXPECT_FALSE(deferred.intersects(Range::fromBounds(viewport.runStart, viewport.runEnd)));
  EXPECT_GE(coordinator.deferredStyle.ranges.size(), 2);
  const QVariant headingFont = view.textStorage().attribute(platform::AttrKey::font, middle + 4);
  EXPECT_NE(headingFont, view.textStorage().attribute(platform::AttrKey::font, middle + 20));
  testshot::save(window, QStringLiteral("coordinator-deferred-jump.png"));
}

}  // namespace
}  // namespace nv
