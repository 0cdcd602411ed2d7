// SPDX-License-Identifier: GPL-3.0-or-later
// Format actions end to end in a shown editor built through its wrapper: a
// format request along the focus chain, the host's bus requests, undo, and
// the context menu a real right click builds.
#include <QApplication>
#include <QMenu>
#include <QTest>

#include "MarkdownEngine/commands/MarkdownFormatCommand.h"
#include "MarkdownEngine/commands/MarkdownFormatRequest.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "Platform/runtime/NotificationCenter.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/WrapperHost.h"

namespace nv {
namespace {

using platform::Range;

TEST(FormatActionsWindowTest, RequestsBusNotificationsUndoAndTheContextMenu) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
  test::WrapperHost host(QStringLiteral("hello world\n### Title\n\nLast line\n"));
  MarkdownEditorBus& bus = host.wrapper.configuration.services.bus;
  bus.applyBoldRequest = QStringLiteral("test.formatWindow.bold");
  bus.applyHeadingRequest = QStringLiteral("test.formatWindow.heading");
  std::vector<Range> menuSelections;
  host.wrapper.onBuildContextMenu = [&](QMenu* menu, Range selected) {
    menuSelections.push_back(selected);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Host Item"));
    return menu;
  };
  host.make();
  ASSERT_TRUE(host.showActive());
  NativeTextView& view = host.view();
  NativeTextViewCoordinator& coordinator = *host.coordinator;
  // The host's first update would do this; here the whole text is styled once.
  coordinator.restyleDocument({Range(0, view.string().size())}, std::nullopt);
  view.setFocus();
  testwait::run(100);
  ASSERT_EQ(QApplication::focusWidget(), &view);

  // A format request with the caret two letters into "hello".
  view.setSelectedRange(Range(2, 0));
  EXPECT_TRUE(MarkdownFormatRequest::send(MarkdownFormatCommand::bold()));
  EXPECT_EQ(view.string(), QStringLiteral("**hello** world\n### Title\n\nLast line\n"));
  EXPECT_EQ(view.selectedRange(), Range(4, 0));
  testwait::run(100);
  testshot::save(host.window, QStringLiteral("format-actions-bold.png"));
  QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
  testwait::turn();
  EXPECT_EQ(view.string(), QStringLiteral("hello world\n### Title\n\nLast line\n"));
  EXPECT_TRUE(testwait::until([&] { return host.hostText == view.string(); }));

  // The host's bus: bold, then bold again unwraps.
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  view.setSelectedRange(Range(8, 0));
  center.post(*bus.applyBoldRequest);
  testwait::turn();
  EXPECT_EQ(view.string(), QStringLiteral("hello **world**\n### Title\n\nLast line\n"));
  center.post(*bus.applyBoldRequest);
  testwait::turn();
  EXPECT_EQ(view.string(), QStringLiteral("hello world\n### Title\n\nLast line\n"));
  EXPECT_EQ(view.selectedRange(), Range(6, 5));

  // A heading request reads "level" only as an integer.
  view.setSelectedRange(Range(18, 0));
  center.post(*bus.applyHeadingRequest, nullptr, {{QStringLiteral("level"), QStringLiteral("2")}});
  testwait::turn();
  EXPECT_EQ(view.string(), QStringLiteral("hello world\n### Title\n\nLast line\n"));
  center.post(*bus.applyHeadingRequest, nullptr, {{QStringLiteral("level"), 2}});
  testwait::turn();
  EXPECT_EQ(view.string(), QStringLiteral("hello world\n## Title\n\nLast line\n"));
  EXPECT_EQ(view.selectedRange(), Range(15, 5));
  testwait::run(100);
  testshot::save(host.window, QStringLiteral("format-actions-heading.png"));

  // A right click on "line" builds the menu through the host for the
  // selection, and the link items get the clicked character.
  const qsizetype target = view.string().indexOf(QStringLiteral("line")) + 1;
  const QRectF caret = view.caretRectForLocation(target, platform::Affinity::downstream);
  const QPoint at = view.widgetFromView(caret.center() + QPointF(1, 0)).toPoint();
  const qsizetype expected = view.characterIndexForInsertionAtPoint(view.viewFromWidget(at));
  QTest::mouseClick(host.window.windowHandle(), Qt::RightButton, Qt::NoModifier, view.mapTo(&host.window, at));
  ASSERT_TRUE(testwait::until([] { return QApplication::activePopupWidget() != nullptr; }));
  ASSERT_EQ(menuSelections.size(), 1u);
  EXPECT_EQ(menuSelections.front(), Range(15, 5));
  EXPECT_EQ(coordinator.lastContextMenuIndex, expected);
  EXPECT_GE(expected, target - 1);
  EXPECT_LE(expected, target + 1);
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->actions().back()->text(), QStringLiteral("Host Item"));
  testwait::run(150);
  testshot::save(*menu, QStringLiteral("format-actions-menu.png"));
  menu->close();
  testwait::turn();
}

}  // namespace
}  // namespace nv
