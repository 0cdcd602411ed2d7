// SPDX-License-Identifier: GPL-3.0-or-later
// The side column of a document window driven through the X server: a
// click on a heading moves the editor there, the arrow keys walk the
// headings while the list keeps the keyboard, a backlink opens its note at
// the link, a long backlink list is walked to its end from the keyboard,
// and dragging the column to the edge closes it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <iostream>

#include "App/editorwindow/MarkdownEditorPane.h"
#include "App/editorwindow/SideColumn.h"
#include "App/editorwindow/SideColumnInspector.h"
#include "App/notes/BacklinksList.h"
#include "App/notes/BacklinksModel.h"
#include "App/notes/BacklinksPanel.h"
#include "App/notes/OutlineModel.h"
#include "App/notes/OutlinePanel.h"
#include "MarkdownEngine/commands/MarkdownOutlineViewController.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/files/Paths.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/WindowEnvironment.h"
#include "Platform/window/WindowFrame.h"
#include "tests/support/EditorPaneHost.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/Xdotool.h"

namespace nv {
namespace {

// Three headings at rows 0 to 2 of the outline; shown() waits for exactly that number, so a
// heading added here must be counted there too.
const char* const sideTargetText =
    "# Intro\n\nWhy this note exists.\n\n## Details\n\nText.\n\n# Goals\n\nWhat it is for.\n";
// One note with two links to Target, the second under an alias: one backlink result, but two hits
// in the list.
const char* const sideLinkingText = "see [[Target]]\n\nmore lines\n\nand [[Target|the target]] again\n";

// Clicks `widget` at `local` with the pointer; without xdotool through QTest.
void clickSideColumn(QWidget* widget, QPoint local) {
  const QPoint at = widget->mapToGlobal(local);
  // The pointer is moved and pressed in one xdotool call, in screen coordinates. The QTest
  // fallback takes the widget's own coordinates instead.
  if (testing::xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                        QStringLiteral("click"), QStringLiteral("1")}))
    return;
  std::cerr << "xdotool could not click; sending the mouse through QTest\n";
  QTest::mouseClick(widget, Qt::LeftButton, {}, local);
}

// `xName` and `key` must name the same key. Through xdotool the key goes to whatever holds the
// keyboard, and `widget` counts only in the fallback, so callers set the focus first.
void pressSideColumnKey(QWidget* widget, const QString& xName, Qt::Key key) {
  if (testing::xdotool({QStringLiteral("key"), xName})) return;
  QTest::keyClick(widget, key);
}

// Runs one pane over notes in a temporary folder. Each test calls shown() first, since the helpers
// below it reach through `pane`, which is null until then.
class SideColumnWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    write(QStringLiteral("Target.md"), sideTargetText);
    write(QStringLiteral("A.md"), sideLinkingText);
    // Links to another name, so it must not appear among Target's backlinks; only A.md does.
    write(QStringLiteral("B.md"), "[[Other]]\n");
    // The pane takes its text from the host, not from the file, so both are given the same
    // content.
    host.text = QString::fromUtf8(sideTargetText);
    host.standard->set(true, QStringLiteral("outlineVisible"));
    // Lists the folder only after the notes are written, so that they are found. A test that
    // writes more notes has to list it again.
    ASSERT_TRUE(host.listFolder());
  }
  void TearDown() override {
    delete window.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }

  // A failed assertion here leaves only this helper; the failure is recorded, but the caller
  // carries on. The file is flushed and closed when `file` goes out of scope.
  void write(const QString& name, const QByteArray& bytes) {
    QFile file(pathOf(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
  }
  QString pathOf(const QString& name) const {
    // The folder's path is made canonical, so that comparing it with the pane's fileURL does not
    // fail over a symbolic link in the temporary path.
    return QDir(platform::paths::canonical(host.folder.path())).filePath(name);
  }

  // Shows the pane over `name`; a linked note opens in the same pane.
  MarkdownEditorPane::Inputs inputsFor(const QString& name) {
    MarkdownEditorPane::Inputs in = host.inputs();
    in.fileURL = pathOf(name);
    in.documentID = name;
    in.openLinked = [this](const QString& url) {
      // The switch waits for the next turn of the event loop, so the pane does not get new inputs
      // while it is still inside the click that asked for them. With `pane` as context the call is
      // dropped if the pane is gone. Only the file name is kept, as the notes all lie directly in
      // the folder.
      QTimer::singleShot(0, pane, [this, url] { showNote(QFileInfo(url).fileName()); });
    };
    return in;
  }
  void showNote(const QString& name) {
    QFile file(pathOf(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The host's text is replaced before setInputs, so the pane never pairs the new file with the
    // old text.
    host.text = QString::fromUtf8(file.readAll());
    pane->setInputs(inputsFor(name));
  }

  // `backlinks` counts linking notes, not links: A.md links twice but counts once, hence the
  // default of 1. False means that the window or its content did not settle in time.
  bool shown(qsizetype backlinks = 1) {
    window = new platform::SceneWindow(QStringLiteral("document"), QSize(960, 620));
    window->setTitle(QStringLiteral("Target.md"));
    pane = new MarkdownEditorPane(inputsFor(QStringLiteral("Target.md")), {host.standard.get(), host.look.get()});
    window->setContentWidget(pane);
    window->makeKeyAndOrderFront();
    window->frame()->move(40, 40);
    if (!QTest::qWaitForWindowExposed(window->frame())) return false;
    const QString frame = QString::number(window->frame()->winId());
    // Without xdotool the window is raised and activated through Qt; the wait below still insists
    // that it becomes the key window.
    if (!testing::xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), frame})) {
      window->frame()->raise();
      window->frame()->activateWindow();
    }
    // The tests click at computed points, so everything that moves the layout must be finished:
    // formatting, outline, backlinks, the opening animation and the splitter handle.
    return testwait::until([&] {
      return platform::WindowEnvironment::shared().keyWindow() == window && pane->coordinator() &&
             pane->coordinator()->didInitialFormatting && host.side.outline().items().size() == 3 &&
             host.side.backlinks().results().size() == backlinks && !pane->sideColumn()->isAnimating() &&
             column().width() == SideColumnInspector::defaultWidth && handleBesideColumn();
    });
  }
  // The splitter handle laid out at the column's leading edge, where a drag finds it.
  bool handleBesideColumn() const {
    // A splitter's handle at an index lies before the widget of that index, so the column's own
    // index gives its leading handle. A parent that is no splitter gives null and the answer
    // false.
    auto* splitter = qobject_cast<QSplitter*>(column().parentWidget());
    QWidget* handle = splitter ? splitter->handle(splitter->indexOf(&column())) : nullptr;
    // QRect::right() is x + width - 1, so one is added: a handle at x 700 and 5 wide has right()
    // 704 and touches a column at 705.
    return handle && handle->isVisible() && handle->width() > 0 && handle->geometry().right() + 1 == column().x();
  }

  SideColumn& column() const { return *pane->sideColumn()->column(); }
  NativeTextView& textView() const { return *pane->coordinator()->textView(); }
  OutlineTableView& table() const { return *column().outlinePanel()->controller()->tableView(); }
  QPoint rowPoint(int row) const {
    // The middle of the row in viewport coordinates: row 2 lies two and a half row heights down.
    // This holds only while the table is not scrolled.
    return QPoint(table().viewport()->width() / 2, row * OutlineTableView::rowHeight + OutlineTableView::rowHeight / 2);
  }
  qsizetype caret() const { return textView().selectedRange().location; }
  // Where the heading's title starts, past its marks.
  static qsizetype headingText(const char* heading) {
    const QString line = QString::fromUtf8(heading);
    // For "## Details" the line starts at 32 and its space is at 2, so the title starts at 32 + 2
    // + 1 = 35. Pass the heading with all its marks, as "# Details" would be found one character
    // later, inside the same line.
    return QString::fromUtf8(sideTargetText).indexOf(line) + line.indexOf(u' ') + 1;
  }

  testing::EditorPaneHost host;
  QPointer<platform::SceneWindow> window;
  QPointer<MarkdownEditorPane> pane;
};

TEST_F(SideColumnWindowTest, HeadingsAreRevealedAndWalkedAndABacklinkOpensItsNote) {
  ASSERT_TRUE(shown());
  testshot::save(*window->frame(), QStringLiteral("side-column-outline-and-backlinks.png"));

  // Row 2 is "# Goals", the last of the three headings.
  clickSideColumn(table().viewport(), rowPoint(2));
  EXPECT_TRUE(testwait::until([&] { return caret() == headingText("# Goals"); })) << caret();
  EXPECT_TRUE(testwait::until([&] { return textView().hasFocus(); })) << "the editor takes the keyboard";

  // Back in the list, the arrow keys walk the headings; the list keeps the keyboard.
  clickSideColumn(table().viewport(), rowPoint(0));
  ASSERT_TRUE(testwait::until([&] { return caret() == headingText("# Intro"); })) << caret();
  // A click on a heading hands the keyboard to the editor, so the list must be given it back
  // before the arrow keys can reach it.
  table().setFocus(Qt::OtherFocusReason);
  ASSERT_TRUE(testwait::until([&] { return table().hasFocus(); }));
  pressSideColumnKey(&table(), QStringLiteral("Down"), Qt::Key_Down);
  // Each step is awaited before the next key, so a skipped heading would be noticed.
  EXPECT_TRUE(testwait::until([&] { return caret() == headingText("## Details"); })) << caret();
  pressSideColumnKey(&table(), QStringLiteral("Down"), Qt::Key_Down);
  EXPECT_TRUE(testwait::until([&] { return caret() == headingText("# Goals"); })) << caret();
  EXPECT_TRUE(table().hasFocus());
  testshot::save(*window->frame(), QStringLiteral("side-column-walked-to-goals.png"));

  // The aliased link: A.md opens in the pane at that link, and has no headings.
  BacklinksList& hits = *column().backlinksPanel()->list();
  ASSERT_EQ(hits.rows().hitCount(), 2);
  // {0, 1} is the second hit of the first note, counted from zero: the aliased link in A.md.
  clickSideColumn(hits.viewport(), hits.rectOf({0, 1}).center());
  ASSERT_TRUE(testwait::until([&] { return pane->inputs().fileURL == pathOf(QStringLiteral("A.md")); }));
  // The find bar searches for the link's target from the link's line: its second match.
  EXPECT_TRUE(testwait::until([&] {
    // The index counts from zero, so 1 is the second match; index 0 would mean the search had
    // started from the top of the note.
    return host.find.isVisible() && host.find.query() == QStringLiteral("Target") && host.find.index() == 1;
  })) << host.find.query().toStdString()
      << " " << host.find.index() << "/" << host.find.count();
  EXPECT_TRUE(testwait::until([&] { return column().outlinePanel()->isShowingPlaceholder(); }));
  // The message is read only once loading has ended. No note in the folder links to A.md, so the
  // list must then be empty.
  EXPECT_TRUE(testwait::until([&] { return !host.side.backlinks().isLoading(); }));
  EXPECT_EQ(column().backlinksPanel()->message(), QStringLiteral("No documents link here."));
  testshot::save(*window->frame(), QStringLiteral("side-column-no-headings.png"));
}

// Hundreds of linking notes: the list shows the first of them, End walks
// to the last (the rest coming as the list reaches its end) and Return
// opens it at its link.
TEST_F(SideColumnWindowTest, ALongBacklinkListIsWalkedToItsLastNote) {
  // Numbers are padded to three digits, L000 to L299, so that sorting by name matches the numeric
  // order and L299.md comes last.
  const int linking = 300;
  for (int i = 0; i < linking; ++i)
    write(QStringLiteral("L%1.md").arg(i, 3, 10, QLatin1Char('0')),
          "A line that links to [[Target]] from a long list, with words enough to wrap in the column.\n");
  ASSERT_TRUE(host.listFolder());
  // The 300 new notes and A.md make 301.
  ASSERT_TRUE(shown(linking + 1));
  BacklinksPanel& panel = *column().backlinksPanel();
  BacklinksList& list = *panel.list();
  ASSERT_TRUE(testwait::until([&] { return panel.isShowing() && list.isLaidOut(); }));
  // The count covers all linking notes, even while the list holds only the first part of them.
  EXPECT_EQ(panel.countText(), QString::number(linking + 1));
  EXPECT_EQ(panel.height(), SideColumn::backlinksMaximumHeight);
  // The second note's first hit is in view without scrolling, so the panel shows more than a
  // single note.
  EXPECT_TRUE(list.rectOf({1, 0}).intersects(list.viewport()->rect()));
  testshot::save(*window->frame(), QStringLiteral("side-column-long-backlinks.png"));

  list.setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(testwait::until([&] { return list.hasFocus(); }));
  // Each End goes to the last row loaded so far and makes more rows come. Ten presses are the
  // limit, so a list that stops growing fails below instead of looping forever.
  for (int presses = 0; presses < 10 && !panel.isComplete(); ++presses) {
    const int shown = list.rows().rowCount();
    pressSideColumnKey(&list, QStringLiteral("End"), Qt::Key_End);
    // The result is ignored on purpose: after a timeout the loop simply presses again, and the
    // assertion after it decides.
    testwait::until([&] { return list.rows().rowCount() > shown || panel.isComplete(); });
  }
  ASSERT_TRUE(panel.isComplete());
  // The last batch may have arrived after the previous End, leaving the current row short of the
  // true end, so End is pressed once more.
  pressSideColumnKey(&list, QStringLiteral("End"), Qt::Key_End);
  // Taken only now that the list is complete, since a plain model index is not kept up to date
  // when rows are added.
  const QModelIndex last = list.rows().index(list.rows().rowCount() - 1);
  ASSERT_TRUE(testwait::until([&] { return list.currentIndex() == last; }));
  EXPECT_TRUE(testwait::until([&] { return list.viewport()->rect().contains(list.visualRect(last)); }));
  testshot::save(*window->frame(), QStringLiteral("side-column-long-backlinks-end.png"));
  pressSideColumnKey(&list, QStringLiteral("Return"), Qt::Key_Return);
  // 300 - 1 gives L299.md, the note behind the last row.
  const QString lastNote = pathOf(QStringLiteral("L%1.md").arg(linking - 1, 3, 10, QLatin1Char('0')));
  EXPECT_TRUE(testwait::until([&] { return pane->inputs().fileURL == lastNote; }));
}

// Dragged to the trailing edge, the column closes and the setting is off.
TEST_F(SideColumnWindowTest, DraggingTheColumnToTheEdgeClosesIt) {
  ASSERT_TRUE(shown());
  auto* splitter = qobject_cast<QSplitter*>(column().parentWidget());
  ASSERT_TRUE(splitter);
  // The same handle that shown() has already seen laid out beside the column, so its centre is a
  // valid place to grab.
  QWidget* handle = splitter->handle(splitter->indexOf(&column()));
  const QPoint from = handle->mapToGlobal(handle->rect().center());
  const QString y = QString::number(from.y());
  // Press, moves and release go in one call, so the button stays down throughout. The stop at 120
  // gives the splitter a motion on the way before the pointer ends 235 to the right.
  const bool onX = testing::xdotool(
      {QStringLiteral("mousemove"), QString::number(from.x()), y, QStringLiteral("mousedown"), QStringLiteral("1"),
       QStringLiteral("mousemove"), QString::number(from.x() + 120), y, QStringLiteral("mousemove"),
       QString::number(from.x() + 235), y, QStringLiteral("mouseup"), QStringLiteral("1")});
  // The fallback makes the same drag of 235, in the handle's own coordinates.
  if (!onX) {
    const QPoint local = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, local);
    QTest::mouseMove(handle, local + QPoint(235, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, local + QPoint(235, 0));
  }
  EXPECT_TRUE(
      testwait::until([&] { return host.standard->object(QStringLiteral("outlineVisible")) == QVariant(false); }));
  // Waited for separately, as the column may still be on its way out when the setting has already
  // changed.
  EXPECT_TRUE(testwait::until([&] { return !column().isVisible(); }));
  testshot::save(*window->frame(), QStringLiteral("side-column-dragged-closed.png"));
  // Shown again, it comes back at the width it had.
  host.standard->set(true, QStringLiteral("outlineVisible"));
  // Only the setting is switched on here, and the pane has to follow it. The width must be the
  // default one from before the drag, not the narrow one the drag left, and is read once the
  // animation is over.
  EXPECT_TRUE(testwait::until([&] {
    return column().isVisible() && !pane->sideColumn()->isAnimating() &&
           column().width() == SideColumnInspector::defaultWidth;
  })) << column().width();
}

}  // namespace
}  // namespace nv
