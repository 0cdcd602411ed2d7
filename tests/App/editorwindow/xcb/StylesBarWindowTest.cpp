// SPDX-License-Identifier: GPL-3.0-or-later
// The styles bar of an editor pane in a real window: Bold and the heading
// menu clicked on the X server, the heading control following the caret
// with its label drawn whole, and an image file pasted with a real Ctrl+V.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <iostream>

#include "App/chrome/BarItem.h"
#include "App/editorwindow/MarkdownEditorPane.h"
#include "App/editorwindow/StylesBar.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/WindowFrame.h"
#include "tests/support/EditorPaneHost.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/Xdotool.h"

namespace nv {
namespace {

// A click at the widget's centre through the X server, else through QTest.
void clickOnX(QWidget* widget) {
  // Global coordinates are needed because xdotool moves the pointer over the whole screen and
  // knows nothing of widgets. The move and the click go out in one call, so a failure of either
  // leads to the QTest fallback below.
  const QPoint at = widget->mapToGlobal(widget->rect().center());
  if (testing::xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                        QStringLiteral("click"), QStringLiteral("1")}))
    return;
  std::cerr << "xdotool could not click; sending the click through QTest\n";
  QTest::mouseClick(widget, Qt::LeftButton);
}

// The heading label is as wide as its text asks, and every control of the
// bar as wide as it asks, so none is squeezed over its neighbour.
void expectHeadingLabelWhole(StylesBar& bar) {
  // Gives the event loop 100 ms to lay the bar out again after its text changed; widths read at
  // once could still be the old ones.
  testwait::run(100);
  QLabel* label = nullptr;
  for (QLabel* shown : bar.menu(StylesBar::Menu::heading)->menuButton()->findChildren<QLabel*>()) {
    if (shown->text() == bar.headingText()) label = shown;
  }
  // A fatal assertion here leaves this helper alone; the calling test carries on with its next
  // step.
  ASSERT_TRUE(label) << bar.headingText().toStdString();
  EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
  EXPECT_TRUE(bar.rect().contains(QRect(label->mapTo(&bar, QPoint(0, 0)), label->size())));
  QLayout* row = bar.layout();
  for (int i = 0; i < row->count(); ++i) {
    QWidget* control = row->itemAt(i)->widget();
    // Spacers in the layout have no widget and are passed over.
    if (control) {
      EXPECT_GE(control->width(), control->sizeHint().width()) << i << " " << label->text().toStdString();
    }
  }
}

// SetUp skips off X11, but TearDown still runs then, with window null, and deleting null does
// nothing. The window goes first and the host, a member, after TearDown, since the pane in the
// window is built from the host's inputs and services.
class StylesBarWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
  }
  void TearDown() override {
    QApplication::clipboard()->clear();
    delete window.data();
    // Objects released with deleteLater are destroyed here, while the host they may refer to still
    // exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }

  nv::testing::EditorPaneHost host{QStringLiteral("Some words here.\n\n### Third\n")};
  QTemporaryDir elsewhere;
  QPointer<platform::SceneWindow> window;
};

TEST_F(StylesBarWindowTest, BoldHeadingMenuCaretAndPaste) {
  window = new platform::SceneWindow(QStringLiteral("document"), QSize(900, 560));
  window->setTitle(QStringLiteral("Note.md"));
  auto* pane = new MarkdownEditorPane(host.inputs(), {host.standard.get(), host.look.get()});
  window->setContentWidget(pane);
  window->makeKeyAndOrderFront();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window->frame()));
  ASSERT_TRUE(testwait::until([&] { return pane->coordinator() && pane->coordinator()->didInitialFormatting; }));
  NativeTextView* view = pane->coordinator()->textView();
  StylesBar* bar = pane->stylesBar();
  view->setFocus();
  ASSERT_TRUE(testwait::until([&] { return bar->isVisible() && view->hasFocus(); }));

  // Bold on "words"; the editor keeps the focus.
  view->setSelectedRange(platform::Range(5, 5));
  // The range starts at 5 and is 5 long: "Some " takes offsets 0 to 4, so "words" is selected.
  clickOnX(bar->button(QStringLiteral("Bold")));
  ASSERT_TRUE(testwait::until([&] { return host.text.startsWith(QStringLiteral("Some **words**")); }))
      << host.text.toStdString();
  EXPECT_TRUE(view->hasFocus());
  ASSERT_TRUE(testwait::until([&] { return bar->shownState().isBold; }));
  EXPECT_EQ(bar->headingText(), QStringLiteral("H"));
  testshot::save(*window->frame(), QStringLiteral("styles-bar.png"));

  // The heading menu opens above the bar; "Heading 2" formats the line.
  QStringList titles;
  // The timer is started before the click because a menu can run its own event loop, in which case
  // the click would not return until the menu closes. The timer still fires inside that loop and
  // picks the item from there.
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!popup || !popup->isVisible()) return;
    // Stopping comes before the 100 ms wait, as that wait turns the event loop and would otherwise
    // enter this handler again.
    poll.stop();
    testwait::run(100);
    for (QAction* action : popup->actions()) titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
    const QRect frame = window->frame()->frameGeometry();
    const QRect area = popup->geometry().united(frame);
    // Window 0 means the whole screen: the popup is a window of its own, so grabbing the frame
    // alone would miss it.
    QPixmap shot = window->frame()->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    QDir().mkpath(QStringLiteral(NORVEL_SCREENSHOT_DIR));
    shot.save(QStringLiteral(NORVEL_SCREENSHOT_DIR "/styles-bar-heading-menu.png"));
    // Separators count as actions, so index 3 is "Heading 2" after "Body", "-" and "Heading 1".
    // The titles are checked after the menu has closed.
    QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(popup->actions().at(3)).center());
  });
  poll.start();
  clickOnX(bar->menu(StylesBar::Menu::heading)->menuButton());
  ASSERT_TRUE(testwait::until([&] { return host.text.startsWith(QStringLiteral("## Some **words**")); }))
      << host.text.toStdString();
  EXPECT_EQ(titles.mid(0, 4), (QStringList{"Body", "-", "Heading 1", "Heading 2"}));
  ASSERT_TRUE(testwait::until([&] { return bar->headingText() == QStringLiteral("H2"); }));
  expectHeadingLabelWhole(*bar);

  // The caret in the level-3 heading.
  const qsizetype third = host.text.indexOf(QStringLiteral("Third"));
  // The offset is looked up in the current text because formatting moved it: "Third" began at 22,
  // and "## " plus two pairs of asterisks add 7, giving 29. The caret lands at 31, inside the
  // word.
  view->setSelectedRange(platform::Range(third + 2, 0));
  ASSERT_TRUE(testwait::until([&] { return bar->headingText() == QStringLiteral("H3"); }));
  EXPECT_TRUE(bar->menu(StylesBar::Menu::heading)->item()->isOn());
  expectHeadingLabelWhole(*bar);
  testshot::save(*window->frame(), QStringLiteral("styles-bar-at-h3.png"));

  // A real Ctrl+V of an image file from elsewhere at the end of the text.
  const QString picture = QDir(elsewhere.path()).filePath(QStringLiteral("pasted.png"));
  QImage image(6, 6, QImage::Format_RGB32);
  image.fill(Qt::darkMagenta);
  ASSERT_TRUE(image.save(picture, "PNG"));
  // The clipboard takes ownership of the mime data, so it is not deleted here.
  auto* mime = new QMimeData;
  mime->setUrls({QUrl::fromLocalFile(picture)});
  QApplication::clipboard()->setMimeData(mime);
  view->setSelectedRange(platform::Range(host.text.size(), 0));
  const QString frameID = QString::number(window->frame()->winId());
  // Keys from xdotool go to the window with the X focus, so the frame is focused and active before
  // the key is sent. The first step that fails ends the chain and the key goes through QTest
  // instead.
  if (!testing::xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), frameID}) ||
      !QTest::qWaitForWindowActive(window->frame()) ||
      !testing::xdotool({QStringLiteral("key"), QStringLiteral("ctrl+v")})) {
    std::cerr << "xdotool could not press Ctrl+V; sending it through QTest\n";
    QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
  }
  // The picture lies in a separate temporary folder, so a relative link alone proves little; the
  // check after it makes sure the file was copied beside the note.
  ASSERT_TRUE(testwait::until([&] { return host.text.contains(QStringLiteral("![pasted](assets/pasted.png)")); }))
      << host.text.toStdString();
  EXPECT_TRUE(QFile::exists(QDir(host.folder.path()).filePath(QStringLiteral("assets/pasted.png"))));
  testshot::save(*window->frame(), QStringLiteral("styles-bar-after-paste.png"));
}

}  // namespace
}  // namespace nv
