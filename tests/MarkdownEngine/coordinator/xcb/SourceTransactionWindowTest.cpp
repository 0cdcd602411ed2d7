// SPDX-License-Identifier: GPL-3.0-or-later
// A host's source transaction in a shown editor built through the wrapper:
// the edits appear around a wiki link that keeps its identifier, typing
// after them and two Undo keystrokes take back the typing, then the edits.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTest>

#include "MarkdownEngine/coordinator/MarkdownEditorProxy.h"
#include "MarkdownEngine/coordinator/MarkdownSourceTransaction.h"
#include "MarkdownEngine/syntax/model/AttributeKeys.h"
#include "Platform/text/TextStorage.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/WrapperHost.h"

namespace nv {
namespace {

using platform::Range;

TEST(SourceTransactionWindowTest, EditsAroundALinkLandAsOneUndoStepInAShownEditor) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
  // The link has two forms: the host stores "[[Target|id-1]]", while the view shows "[[Target]]"
  // and keeps the identifier as an attribute. The checks below follow both.
  test::WrapperHost host(QStringLiteral("# Notes\n\nIntro [[Target|id-1]] outro\n"));
  auto proxy = std::make_shared<MarkdownEditorProxy>();
  host.wrapper.editorProxy = proxy;
  host.make();
  ASSERT_TRUE(host.show());
  host.update();
  NativeTextView& view = host.view();
  QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(40, 20));
  testwait::turn();
  const QString shownBefore = view.string();
  ASSERT_EQ(shownBefore, QStringLiteral("# Notes\n\nIntro [[Target]] outro\n"));

  const auto transaction = proxy->captureSourceTransaction();
  // Both ranges count in the stored text as it was before either edit. "Intro" starts at 9 and
  // "outro" at 31, with the 15 characters of "[[Target|id-1]]" between them; in the shown text
  // "outro" would start at 26. The second range is not shifted for "Before" being one character
  // longer than "Intro".
  ASSERT_TRUE(transaction->apply({{Range(9, 5), QStringLiteral("Before")}, {Range(31, 5), QStringLiteral("after")}},
                                 QStringLiteral("Plugin Edit")));
  testwait::turn();
  EXPECT_EQ(view.string(), QStringLiteral("# Notes\n\nBefore [[Target]] after\n"));
  // Index 19 is inside "Target": "Before" ends at 15, then come a space and two brackets. After
  // the undo the same letter is at 18, because "Intro" is one shorter.
  EXPECT_EQ(view.textStorage().attribute(attr::wikiLinkID(), 19), QStringLiteral("id-1"));
  EXPECT_EQ(host.hostText, QStringLiteral("# Notes\n\nBefore [[Target|id-1]] after\n"));
  testshot::save(host.window, QStringLiteral("source-transaction-applied.png"));

  // Just before the final newline, so the typing continues the line after "after".
  view.setSelectedRange(Range(view.string().size() - 1, 0));
  QTest::keyClicks(&view, QStringLiteral(" typed"));
  testwait::turn();
  EXPECT_EQ(host.hostText, QStringLiteral("# Notes\n\nBefore [[Target|id-1]] after typed\n"));
  // One keystroke must take back all six typed characters and leave the plugin's edits in place.
  QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
  testwait::turn();
  EXPECT_EQ(view.string(), QStringLiteral("# Notes\n\nBefore [[Target]] after\n"));
  // The second takes back both replacements together, and the link's identifier must survive that
  // as well.
  QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
  testwait::turn();
  EXPECT_EQ(view.string(), shownBefore);
  EXPECT_EQ(view.textStorage().attribute(attr::wikiLinkID(), 18), QStringLiteral("id-1"));
  EXPECT_EQ(host.hostText, QStringLiteral("# Notes\n\nIntro [[Target|id-1]] outro\n"));
  testshot::save(host.window, QStringLiteral("source-transaction-undone.png"));
}

}  // namespace
}  // namespace nv
