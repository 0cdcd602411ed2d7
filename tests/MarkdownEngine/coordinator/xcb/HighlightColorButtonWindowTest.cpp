// SPDX-License-Identifier: GPL-3.0-or-later
// The highlight pen in a real window: a click into a highlight shows it at
// the closing marker, a click on it opens the palette, and a click on red
// recolours the highlight while the text keeps the focus; one undo key
// brings the plain highlight back.
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTest>

#include "MarkdownEngine/styling/LayoutBridge.h"
#include "MarkdownEngine/view/HighlightColorButton.h"
#include "Platform/view/HostedView.h"
#include "tests/support/BuiltInTestSupport.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/WrapperHost.h"

namespace nv {
namespace {

bool highlightWindowPenShown(NativeTextView& view) {
  HighlightColorButton* pen = view.highlightColorButton;
  return pen && pen->hostedView && !pen->hostedView->isHidden() && pen->isVisible();
}

// The screen around the window, so that the open palette shows too.
void saveHighlightWindowScreen(QWidget& window, const QString& name) {
  testwait::run(50);
  const QRect area = window.frameGeometry().adjusted(0, 0, 0, 200);
  const QPixmap shot = window.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
  ASSERT_TRUE(QDir().mkpath(QStringLiteral(NORVEL_SCREENSHOT_DIR)));
  EXPECT_TRUE(shot.save(QStringLiteral(NORVEL_SCREENSHOT_DIR "/") + name));
}

TEST(HighlightColorButtonWindowTest, PenPaletteRecoloursTheHighlight) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
  const QString plain = QStringLiteral("Some ==marked words== and more text\n\nSecond paragraph\n");
  test::WrapperHost host(plain);
  host.wrapper.configuration.extensions = test::builtInExtensions();
  host.make();
  ASSERT_TRUE(host.showActive(QSize(600, 300)));
  NativeTextView& view = host.view();
  host.update();
  view.setFocus();
  testwait::run(100);

  // A click into "marked".
  const auto widgetPointOf = [&](qsizetype index) {
    const QRectF r = view.layoutBridge.lock()->boundingRect(platform::Range(index, 1));
    return view.widgetFromView(r.center() + view.textContainerOrigin()).toPoint();
  };
  QTest::mouseClick(&view, Qt::LeftButton, {}, widgetPointOf(plain.indexOf(u"marked") + 2));
  ASSERT_TRUE(testwait::until([&] { return highlightWindowPenShown(view); }));
  HighlightColorButton& pen = *view.highlightColorButton;
  // The pen ends one point left of the closing marker's end, level with it.
  const QPoint markerEnd = widgetPointOf(plain.indexOf(u"== and") + 1);
  const QRect penInView(pen.mapTo(&view, QPoint(0, 0)), pen.size());
  EXPECT_NEAR(penInView.center().y(), markerEnd.y(), 2);
  EXPECT_GT(penInView.right(), markerEnd.x() - 4);
  testshot::save(host.window, QStringLiteral("highlight-pen.png"));

  QTest::mouseClick(&pen, Qt::LeftButton, {}, QPoint(pen.width() / 2, pen.height() / 2));
  ASSERT_TRUE(testwait::until([&] { return pen.paletteMenu && pen.paletteMenu->isVisible(); }));
  QMenu& menu = *pen.paletteMenu;
  saveHighlightWindowScreen(host.window, QStringLiteral("highlight-palette.png"));
  QAction* red = nullptr;
  for (QAction* item : menu.actions())
    if (item->data().toString() == QLatin1String("red")) red = item;
  ASSERT_TRUE(red);
  QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(red).center());
  const QString coloured =
      QStringLiteral("Some ==marked words==<!--norvel:highlight=red--> and more text\n\nSecond paragraph\n");
  ASSERT_TRUE(testwait::until([&] { return view.string() == coloured; }));
  ASSERT_TRUE(testwait::until([&] { return view.hasFocus() && highlightWindowPenShown(view); }));
  testshot::save(host.window, QStringLiteral("highlight-red.png"));

  QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(testwait::until([&] { return view.string() == plain; }));
}

}  // namespace
}  // namespace nv
