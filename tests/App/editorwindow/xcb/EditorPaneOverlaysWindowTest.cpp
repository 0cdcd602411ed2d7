// SPDX-License-Identifier: GPL-3.0-or-later
// The editor pane in a real document window: the styles bar, the find bar
// and the word-count badge around the text, the badge readable in the dark
// theme, the "[[" list typed with real keys, keys that leave the bars
// undrawn, and the last line typed on staying above the styles bar.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>
#include <iostream>
#include <memory>

#include "App/chrome/ThemedPage.h"
#include "App/editorwindow/MarkdownEditorPane.h"
#include "App/editorwindow/StylesBar.h"
#include "App/editorwindow/WordCountBadge.h"
#include "App/find/FindBar.h"
#include "App/look/AppearanceSuite.h"
#include "App/notes/WikiCompletionList.h"
#include "App/notes/WikiCompletionModel.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/view/ClampedScrollView.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/textview/CaretIndicator.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/WindowFrame.h"
#include "tests/support/EditorPaneHost.h"
#include "tests/support/WindowInput.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/Xdotool.h"

namespace nv {
namespace {

// Shows a document window with an editor pane over `host`, the editor
// focused and the bars shown; the pane, or null when it did not come up.
MarkdownEditorPane* showPane(platform::SceneWindow& window, nv::testing::EditorPaneHost& host) {
  window.setTitle(QStringLiteral("Note.md"));
  auto* pane = new MarkdownEditorPane(host.inputs(), {host.standard.get(), host.look.get()});
  window.setContentWidget(pane);
  window.makeKeyAndOrderFront();
  // The coordinator may still be null when the window is first exposed, so it is checked before
  // its formatting flag is read. Focus is given only once the first formatting is done, and the
  // bars are waited for after that. A null return lets the caller's ASSERT_TRUE end the test
  // before the pane is used.
  if (!QTest::qWaitForWindowExposed(window.frame()) ||
      !testwait::until([&] { return pane->coordinator() && pane->coordinator()->didInitialFormatting; }))
    return nullptr;
  pane->coordinator()->textView()->setFocus();
  if (!testwait::until([&] { return pane->stylesBar()->isVisible() && pane->wordCountBadge()->isVisible(); }))
    return nullptr;
  return pane;
}

// Each test assigns `window` itself, after any theme settings it needs, and TearDown destroys it
// while `host` is still alive, because the pane inside works on the host's text and settings.
class EditorPaneOverlaysWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    // An empty document is enough: only its name matters, as the completion for "[[pl". It has to
    // exist before listFolder() reads the folder.
    QFile plan(QDir(host.folder.path()).filePath(QStringLiteral("Planets.md")));
    ASSERT_TRUE(plan.open(QIODevice::WriteOnly));
    plan.close();
    ASSERT_TRUE(host.listFolder());
  }
  void TearDown() override {
    // googletest runs TearDown after a skip in SetUp too; the pointer is null then and the delete
    // does nothing.
    delete window.data();
    // processEvents() alone does not deliver deleteLater() requests made outside a running event
    // loop, so they are sent explicitly. Objects waiting for deletion then go while `host` still
    // exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }

  // The tests rely on this exact text: it counts as 3 words, "Some" is Range(0, 4) and "words" is
  // Range(5, 5), a start and a length.
  nv::testing::EditorPaneHost host{QStringLiteral("Some words here.\n")};
  QPointer<platform::SceneWindow> window;
};

TEST_F(EditorPaneOverlaysWindowTest, BarsBadgeAndTheLinkList) {
  window = new platform::SceneWindow(QStringLiteral("document"), QSize(900, 640));
  MarkdownEditorPane* pane = showPane(*window, host);
  ASSERT_TRUE(pane);
  NativeTextView* view = pane->coordinator()->textView();
  ASSERT_TRUE(testwait::until([&] { return pane->wordCountBadge()->text() == QStringLiteral("3 words"); }));

  // Bold on the bar formats the selection; the editor keeps the focus.
  view->setSelectedRange(platform::Range(5, 5));
  // The selection covers the five characters from 5, "words", so the document's text becomes "Some
  // **words** here.\n". The change is polled for below because it need not have reached the host
  // when the click returns.
  QTest::mouseClick(pane->stylesBar()->button(QStringLiteral("Bold")), Qt::LeftButton);
  ASSERT_TRUE(testwait::until([&] { return host.text.startsWith(QStringLiteral("Some **words**")); }))
      << host.text.toStdString();
  EXPECT_TRUE(view->hasFocus());

  // The find bar above the editor.
  const int editorHeight = pane->page()->height();
  // The find bar takes its room from the page instead of lying over it, so a page lower than the
  // height measured before is part of the proof that it is in place.
  host.find.show(false);
  ASSERT_TRUE(testwait::until([&] { return pane->findBar()->isVisible() && pane->page()->height() < editorHeight; }));
  // Typed keys go to the widget with the focus, so the editor gets it back before "[[pl" is typed.
  view->setFocus();

  // "[[pl" typed on the X server shows the list 4 below the caret.
  const QString frameID = QString::number(window->frame()->winId());
  // The host's text already holds the four asterisks, so this is position 21, after the final
  // newline: the link is typed on an empty last line.
  view->setSelectedRange(platform::Range(host.text.size(), 0));
  // The steps run in order and stop at the first failure: focus, activation, then typing. "--"
  // ends xdotool's options, so the text after it is taken literally. The result is kept because
  // Down and Return further on must take the same route as the letters.
  bool typedOnX = testing::xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), frameID}) &&
                  QTest::qWaitForWindowActive(window->frame()) &&
                  testing::xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"),
                                    QStringLiteral("--"), QStringLiteral("[[pl")});
  if (!typedOnX) {
    std::cerr << "xdotool could not type; sending the keys through QTest\n";
    QTest::keyClicks(view, QStringLiteral("[[pl"));
  }
  ASSERT_TRUE(testwait::until([&] { return pane->completionList()->isVisible(); }, 5000));
  // Empty when there is no completion to place, so it is asserted before being dereferenced.
  const std::optional<QRectF> anchor = pane->completion().anchor();
  ASSERT_TRUE(anchor);
  const QPoint listInWindow = pane->completionList()->mapTo(pane->window(), QPoint(0, 0));
  // The list's corner is mapped to the window to match the anchor's coordinates. The anchor is
  // rounded before the gap is added: a bottom edge at 120.4 puts the list at 124.
  EXPECT_EQ(listInWindow.y(), qRound(anchor->bottom()) + 4);
  EXPECT_EQ(listInWindow.x(), qRound(anchor->left()));
  testwait::run(200);
  testshot::save(*window->frame(), QStringLiteral("editor-pane-overlays.png"));

  if (typedOnX) {
    testing::xdotool({QStringLiteral("key"), QStringLiteral("Down")});
    testing::xdotool({QStringLiteral("key"), QStringLiteral("Return")});
  } else {
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Return);
  }
  ASSERT_TRUE(testwait::until([&] { return host.text.contains(QStringLiteral("[[Planets]]")); }, 5000))
      << host.text.toStdString();
  EXPECT_FALSE(pane->completionList()->isVisible());
}

// The dark theme: the badge's text stands out from its capsule, and one
// selected word is "Selected: 1 word".
TEST_F(EditorPaneOverlaysWindowTest, TheBadgeReadsInTheDarkTheme) {
  // The suite outlives this test, so the destructor takes the key out again, also when an ASSERT
  // returns early. It removes the key and does not bring back an earlier value.
  struct ThemeChoice {
    ThemeChoice() { appearanceSuite().set(QStringLiteral("sumi"), QStringLiteral("editorTheme")); }
    ~ThemeChoice() { appearanceSuite().removeObject(QStringLiteral("editorTheme")); }
  } sumi;
  // The pane is built with the host's own look store, so the theme is set there as well, and
  // before the window exists. This store belongs to the fixture and needs no undoing.
  host.look->set(QStringLiteral("sumi"), QStringLiteral("editorTheme"));
  window = new platform::SceneWindow(QStringLiteral("document"), QSize(900, 640));
  MarkdownEditorPane* pane = showPane(*window, host);
  ASSERT_TRUE(pane);
  WordCountBadge* badge = pane->wordCountBadge();
  ASSERT_TRUE(testwait::until([&] { return badge->text() == QStringLiteral("3 words"); }));
  testwait::run(300);

  // Lightness of the capsule just inside its top edge against the text's
  // most distant pixel, as the screen shows them.
  const QPoint origin = badge->mapToGlobal(QPoint(0, 0));
  // Window id 0 grabs from the screen itself, so the test judges the pixels really displayed and
  // not a separate rendering of the widget. That is why the badge had time to be painted first.
  const QImage shot = badge->screen()->grabWindow(0, origin.x(), origin.y(), badge->width(), badge->height()).toImage();
  ASSERT_FALSE(shot.isNull());
  // The middle column, two pixels down, avoids both the ends of the capsule and the digits.
  const int surface = QColor(shot.pixel(shot.width() / 2, 2)).lightness();
  int farthest = 0;
  // Lightness runs from 0 to 255. With a surface of 40, text at 200 gives 160 and passes the limit
  // of 80, while text at 100 gives 60 and fails.
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x)
      farthest = std::max(farthest, std::abs(QColor(shot.pixel(x, y)).lightness() - surface));
  EXPECT_LT(surface, 90) << "the capsule is not dark";
  EXPECT_GT(farthest, 80) << "the count hardly stands out from the capsule";
  testshot::save(*window->frame(), QStringLiteral("editor-pane-badge-sumi.png"));

  // A real click opens the details in the same colours.
  testing::WindowInput input(*window->frame());
  input.click(*badge, badge->rect().center());
  // The popup pointer may be null until the click has been handled, so it is tested before its
  // visibility.
  ASSERT_TRUE(testwait::until([&] { return badge->detailsPopup() && badge->detailsPopup()->isVisible(); }));
  testwait::run(200);
  // The popup is judged by its palette, not by pixels. The two limits together keep text and
  // background at least 62 lightness steps apart.
  EXPECT_LT(badge->detailsPopup()->palette().color(QPalette::Window).lightness(), 90);
  EXPECT_GT(badge->detailsPopup()->palette().color(QPalette::WindowText).lightness(), 150);
  testshot::save(*badge->detailsPopup(), QStringLiteral("editor-pane-badge-details-sumi.png"));
  badge->detailsPopup()->close();

  pane->coordinator()->textView()->setSelectedRange(platform::Range(0, 4));
  EXPECT_TRUE(testwait::until([&] { return badge->text() == QStringLiteral("Selected: 1 word"); }))
      << badge->text().toStdString();
}

// Event filters count the paint events of the bar and the badge. The counters are cleared once the
// window is quiet, two letters are typed, and both must still read zero.
TEST(EditorPaneKeyWindowTest, AKeyInTheTextLeavesTheBarsOverItUndrawn) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
  QString note;
  for (int line = 1; line <= 40; ++line) note += QStringLiteral("Line %1 of a long note.\n\n").arg(line);
  nv::testing::EditorPaneHost host{note};
  // Deleted before the host it reads.
  const std::unique_ptr<platform::SceneWindow> window =
      std::make_unique<platform::SceneWindow>(QStringLiteral("document"), QSize(900, 640));
  MarkdownEditorPane* pane = showPane(*window, host);
  ASSERT_TRUE(pane);
  NativeTextView* view = pane->coordinator()->textView();
  // Inside "long" of the fifth line.
  const qsizetype at = note.indexOf(QStringLiteral("Line 5 of a lo")) + 14;
  view->setSelectedRange(platform::Range(at, 0));
  // The window active first: activation redraws everything.
  const QString frameID = QString::number(window->frame()->winId());
  const bool onX = testing::xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), frameID}) &&
                   QTest::qWaitForWindowActive(window->frame());

  // Returning false passes the event on, so the watched widgets still paint as usual while being
  // counted.
  struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) ++paints;
      return false;
    }
  } bar, badge;
  pane->stylesBar()->installEventFilter(&bar);
  pane->wordCountBadge()->installEventFilter(&badge);
  // The redraws of showing and activating the window are over once neither
  // has painted for 300 ms (a loaded machine delivers them late).
  int painted = -1;
  // `painted` starts at -1, which no sum of the counters can equal, so the first check always
  // restarts the clock. Each later paint restarts it too, and the wait ends after 300 ms with an
  // unchanged sum.
  QElapsedTimer quiet;
  quiet.start();
  ASSERT_TRUE(testwait::until(
      [&] {
        if (bar.paints + badge.paints != painted) {
          painted = bar.paints + badge.paints;
          quiet.restart();
        }
        return quiet.elapsed() >= 300;
      },
      20000));
  // Cleared right after the wait, with no events handled in between, so what is counted from here
  // on comes after the quiet spell.
  bar.paints = 0;
  badge.paints = 0;
  // A letter inside a word: the bar's state and the count stay as they are.
  if (!onX || !testing::xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"),
                                 QStringLiteral("--"), QStringLiteral("xy")})) {
    std::cerr << "xdotool could not type; sending the keys through QTest\n";
    QTest::keyClicks(view, QStringLiteral("xy"));
  }
  ASSERT_TRUE(testwait::until([&] { return host.text.contains(QStringLiteral("Line 5 of a loxyng note.")); }))
      << host.text.toStdString();
  // The text has arrived, but a repaint it caused could still be pending; this gives it time to be
  // counted.
  testwait::run(400);
  EXPECT_EQ(bar.paints, 0);
  EXPECT_EQ(badge.paints, 0);
  // Still over the text.
  QList<QWidget*> stacked;
  // Qt keeps a widget's children in stacking order, the topmost last, so a higher index means
  // drawn above. Without this check, bars lying hidden beneath the page could also show no paints.
  for (QObject* child : pane->stylesBar()->parentWidget()->children())
    if (auto* widget = qobject_cast<QWidget*>(child)) stacked.append(widget);
  EXPECT_GT(stacked.indexOf(pane->stylesBar()), stacked.indexOf(pane->page()));
  EXPECT_GT(stacked.indexOf(pane->wordCountBadge()), stacked.indexOf(pane->page()));
  // The counters are declared after the window and are destroyed before it, so they are detached
  // from widgets that outlive them.
  pane->stylesBar()->removeEventFilter(&bar);
  pane->wordCountBadge()->removeEventFilter(&badge);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

TEST(EditorPaneBottomBarWindowTest, TypingOnTheLastLineKeepsItAboveTheStylesBar) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
  // A font size of 0 leaves the default setting alone. The other cases vary the room above the
  // bar: a smaller window, then a 30 point setting that makes the last line taller.
  const struct {
    QSize window;
    double fontSize;
  } cases[] = {{QSize(900, 640), 0}, {QSize(620, 430), 0}, {QSize(760, 520), 30}};
  for (const auto& [size, fontSize] : cases) {
    // Names the case in any failure message, since all three share the same assertions. A failed
    // ASSERT leaves the whole test, so later cases do not run.
    SCOPED_TRACE(::testing::Message() << size.width() << "x" << size.height() << " font " << fontSize);
    QString note;
    for (int line = 1; line <= 60; ++line) note += QStringLiteral("Line %1 of a long note.\n\n").arg(line);
    // There is no newline at the end, so the typed words continue this line instead of starting
    // another.
    note += QStringLiteral("The last line");
    nv::testing::EditorPaneHost host{note};
    if (fontSize > 0) host.look->set(fontSize, QStringLiteral("editorFontSize"));
    // Deleted before the host it reads.
    const std::unique_ptr<platform::SceneWindow> window =
        std::make_unique<platform::SceneWindow>(QStringLiteral("document"), size);
    window->setTitle(QStringLiteral("Note.md"));
    auto* pane = new MarkdownEditorPane(host.inputs(), {host.standard.get(), host.look.get()});
    window->setContentWidget(pane);
    window->makeKeyAndOrderFront();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window->frame()));
    ASSERT_TRUE(testwait::until([&] { return pane->coordinator() && pane->coordinator()->didInitialFormatting; }));
    NativeTextView* view = pane->coordinator()->textView();
    view->setFocus();
    StylesBar* bar = pane->stylesBar();
    ASSERT_TRUE(testwait::until([&] { return bar->isVisible() && view->hasFocus(); }));
    view->setSelectedRange(platform::Range(view->textStorage().string().size(), 0));
    testwait::run(100);

    // Typed with real keys at the end of the note.
    const QString frameID = QString::number(window->frame()->winId());
    if (!testing::xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), frameID}) ||
        !QTest::qWaitForWindowActive(window->frame()) ||
        !testing::xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"),
                           QStringLiteral("--"), QStringLiteral(" and more")})) {
      std::cerr << "xdotool could not type; sending the keys through QTest\n";
      QTest::keyClicks(view, QStringLiteral(" and more"));
    }
    ASSERT_TRUE(testwait::until([&] { return host.text.endsWith(QStringLiteral("The last line and more")); }))
        << host.text.right(40).toStdString();
    testwait::run(300);

    // front() on an empty list would be undefined, so a missing caret ends the test here.
    ASSERT_FALSE(view->insertionIndicators().empty());
    // The caret's frame is converted from the view's coordinates to the widget's and then to
    // global ones, because the bar and the viewport it is compared with are other widgets.
    const QRectF caret = view->widgetFromView(view->insertionIndicators().front()->frame());
    const int caretTop = view->mapToGlobal(caret.topLeft().toPoint()).y();
    const int caretBottom = view->mapToGlobal(caret.bottomLeft().toPoint()).y();
    const int barTop = bar->mapToGlobal(QPoint(0, 0)).y();
    // An empty rectangle could meet both position checks below without any caret being shown.
    EXPECT_GT(caret.height(), 0);
    // Touching is allowed: with the bar's top at 600, a caret ending at 600 passes and one ending
    // at 603 fails as 3 px under. The next check sets the other limit, so scrolling the line out
    // past the top of the viewport does not pass either.
    EXPECT_LE(caretBottom, barTop) << "the caret line ends " << caretBottom - barTop << " px under the bar's top";
    EXPECT_GE(caretTop, pane->scrollView()->viewport()->mapToGlobal(QPoint(0, 0)).y());
    testshot::save(*window->frame(),
                   QStringLiteral("editor-pane-last-line-%1x%2.png").arg(size.width()).arg(size.height()));
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

}  // namespace
}  // namespace nv
