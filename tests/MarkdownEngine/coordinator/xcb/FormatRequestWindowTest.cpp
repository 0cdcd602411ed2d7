// SPDX-License-Identifier: GPL-3.0-or-later
// A formatting request sent to a shown, focused editor along the focus
// chain, after real typing: one undo step of its own and one report.
#include <QApplication>
#include <QInputMethodEvent>
#include <QMainWindow>
#include <QTest>

#include "MarkdownEngine/commands/MarkdownFormatCommand.h"
#include "MarkdownEngine/commands/MarkdownFormatRequest.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "tests/support/EditorViewWindow.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WindowScreenshot.h"

namespace nv {
namespace {

using platform::Range;

// Drives one editor through a single growing scenario, so each stage starts from the text and undo
// history the last one left. Requests carry no view: they reach whichever widget has focus, and
// the boolean result says whether something took the request, not whether the text changed. Turns
// of the event loop between steps let scheduled work finish before the next check.
TEST(FormatRequestWindowTest, InsertTextAfterTypingIsItsOwnUndoStep) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
  QString hostText;
  bool wikiLinkActive = false;
  NativeTextViewCoordinator coordinator(Binding<QString>::to(hostText), QStringLiteral("Body"), 16,
                                        Binding<bool>::to(wikiLinkActive), nullptr, nullptr);
  std::vector<MarkdownFormatState> reports;
  coordinator.onFormatStateChange = [&](const MarkdownFormatState& state) { reports.push_back(state); };
  test::EditorViewStack stack;
  QMainWindow window;
  test::showInWindow(stack, window, 1);
  // A fatal assertion inside the helper returns only from the helper, so this check stops the test
  // before the view is dereferenced.
  ASSERT_FALSE(HasFatalFailure());
  NativeTextView& view = *stack.view;
  view.setDelegate(&coordinator);
  coordinator.setTextView(&view);
  view.setString(QStringLiteral("Hello world"));
  view.setSelectedRange(Range(0, 0));
  testwait::turn();
  ASSERT_EQ(QApplication::focusWidget(), &view);

  QTest::keyClicks(&view, QStringLiteral("O "));
  testwait::turn();
  ASSERT_EQ(view.string(), QStringLiteral("O Hello world"));
  const auto insert = MarkdownFormatCommand::insertText(QStringLiteral("Dear "));
  EXPECT_TRUE(MarkdownFormatRequest::send(insert));
  EXPECT_EQ(view.string(), QStringLiteral("O Dear Hello world"));
  // Typing "O " left the caret at 2, and the five characters of "Dear " move it to 7.
  EXPECT_EQ(view.selectedRange(), Range(7, 0));
  testwait::turn();
  // The list is never cleared, so this counts everything since setup: text, typing and insertion
  // together gave exactly one report.
  ASSERT_EQ(reports.size(), 1u);
  testshot::save(window, QStringLiteral("format-request-insert-text.png"));

  // The first undo takes back only "Dear "; the second removes both typed characters as one step.
  QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
  testwait::turn();
  EXPECT_EQ(view.string(), QStringLiteral("O Hello world"));
  QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
  testwait::turn();
  EXPECT_EQ(view.string(), QStringLiteral("Hello world"));

  // A read-only view changes nothing, breaks no typing step and schedules
  // no report.
  view.setSelectedRange(Range(11, 0));
  QTest::keyClicks(&view, QStringLiteral("ab"));
  testwait::turn();
  view.setEditable(false);
  EXPECT_TRUE(MarkdownFormatRequest::send(insert));
  // Checked before the loop turns, because a turn would deliver a scheduled report and hide it.
  EXPECT_FALSE(coordinator.isFormatStateReportScheduled);
  view.setEditable(true);
  testwait::turn();
  QTest::keyClicks(&view, QStringLiteral("cd"));
  testwait::turn();
  EXPECT_EQ(view.string(), QStringLiteral("Hello worldabcd"));
  // One undo removes all of "abcd", which shows that the refused request did not split the typing
  // on either side of it.
  QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
  testwait::turn();
  EXPECT_EQ(view.string(), QStringLiteral("Hello world"));

  // Neither does a view holding a composition.
  QInputMethodEvent preedit(QStringLiteral("ka"), {});
  QApplication::sendEvent(&view, &preedit);
  ASSERT_TRUE(view.hasMarkedText());
  testwait::turn();  // the composition's own format report
  // With the flag known to be down here, a raised flag after the send could come only from the
  // request.
  ASSERT_FALSE(coordinator.isFormatStateReportScheduled);
  EXPECT_TRUE(MarkdownFormatRequest::send(insert));
  EXPECT_FALSE(coordinator.isFormatStateReportScheduled);
  // An empty preedit with no commit string ends the composition without inserting "ka".
  QInputMethodEvent cancel(QString(), {});
  QApplication::sendEvent(&view, &cancel);
  ASSERT_FALSE(view.hasMarkedText());
  EXPECT_EQ(view.string(), QStringLiteral("Hello world"));

  // Nobody focused: nobody takes it.
  view.clearFocus();
  testwait::turn();
  // False here, unlike the read-only and composing cases, where the focused view took the request
  // and left the text alone.
  EXPECT_FALSE(MarkdownFormatRequest::send(insert));
  EXPECT_EQ(view.string(), QStringLiteral("Hello world"));
  view.setDelegate(nullptr);
}

}  // namespace
}  // namespace nv
