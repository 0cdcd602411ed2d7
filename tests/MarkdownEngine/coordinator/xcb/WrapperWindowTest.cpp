// SPDX-License-Identifier: GPL-3.0-or-later
// The editor built through its wrapper in a real window: typed keys show
// styled and reach the host's binding, and the wheel scrolls the styled
// text with the viewport layout following.
#include <QGuiApplication>
#include <QTest>

#include "MarkdownEngine/view/ViewportLayout.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/WrapperHost.h"

namespace nv {
namespace {

TEST(WrapperWindowTest, TypingAndWheelScrollingInAnEditorBuiltByItsWrapper) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
  QString stored = QStringLiteral("# Plans\n\nSee [[Plan|A1]] and **more**\n\n");
  for (int i = 0; i < 200; ++i)
    stored += QStringLiteral("## Section %1\n\nSome *words* and `code` in section %1.\n\n").arg(i);
  test::WrapperHost host(stored);
  host.wrapper.configuration.readingWidth = 560.0;
  host.make();
  ASSERT_TRUE(host.showActive(QSize(800, 600)));
  NativeTextView& view = host.view();
  // The host's first update would do this; here the whole text is styled once.
  host.coordinator->restyleDocument({platform::Range(0, view.string().size())}, std::nullopt);
  view.setFocus();
  testwait::run(100);
  testshot::save(host.window, QStringLiteral("wrapper-opened.png"));

  const qsizetype end = view.string().indexOf(QStringLiteral("**more**")) + 8;
  view.setSelectedRange(platform::Range(end, 0));
  QTest::keyClicks(&view, QStringLiteral(" and *typed*"));
  testwait::turn();
  EXPECT_TRUE(host.hostText.contains(QStringLiteral("See [[Plan|A1]] and **more** and *typed*\n")));
  testwait::run(100);
  testshot::save(host.window, QStringLiteral("wrapper-typed.png"));

  ViewportLayout& viewport = view.viewportLayout();
  for (int i = 0; i < 20; ++i) host.wheel(240);
  testwait::run(300);
  EXPECT_GT(host.scroll->clipOrigin().y(), 1000);
  EXPECT_TRUE(viewport.isRunValid);
  // The laid-out run reaches the text now at the bottom of the window.
  const QPointF bottom(0, host.scroll->clipBounds().bottom() - view.frame().top() - 1);
  EXPECT_GE(viewport.runEnd, view.characterIndexForInsertionAtPoint(bottom));
  testshot::save(host.window, QStringLiteral("wrapper-scrolled.png"));
}

}  // namespace
}  // namespace nv
