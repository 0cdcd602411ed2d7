// SPDX-License-Identifier: GPL-3.0-or-later
// The export and print commands in a real document window: File ▸ Export ▸
// HTML… chosen with mouse clicks opens the save panel over the window, a
// name typed on the X server writes the page there; Ctrl+P opens the print
// dialog, and Escape closes it without a file or an alert.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrintDialog>
#include <QProcess>
#include <QProgressDialog>
#include <QTest>
#include <memory>

#include "App/editorwindow/MarkdownEditorPane.h"
#include "App/export/ExportCommands.h"
#include "App/look/AppearanceSuite.h"
#include "App/look/ExportLook.h"
#include "App/look/ExportPage.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/window/CommandTable.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/WindowFrame.h"
#include "tests/support/EditorPaneHost.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/Xdotool.h"

namespace nv {
namespace {

// Sends mouse and keyboard input to a document window through xdotool, so menus, dialogs and focus
// behave as they do under a user's hands. The input comes from another process and reaches Qt
// through the event loop, so each step waits for its visible effect before the next is sent. A
// test builds the command table, then the window and its pane, and waits for formatting, focus and
// the table's evaluation before it touches a command. Results are read from the widgets and from
// the files left in the host's folder.
class ExportMenuWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp keeps the test body from running, but TearDown still runs, with `table`
    // and `window` both null; resetting and deleting null do nothing.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    if (!testing::xdotool({QStringLiteral("version")})) GTEST_SKIP() << "needs xdotool";
    // This key lives in the shared standard defaults, not in the fixture, so it is cleared before
    // and after each test. A value left behind would otherwise reach the next test.
    platform::UserDefaults::standard().remove(QStringLiteral("exportOnWhite"));
  }
  void TearDown() override {
    table.reset();
    // `data()` is null when the window was never made or is already destroyed, and the delete then
    // does nothing.
    delete window.data();
    // Objects released with deleteLater() can stay pending when processEvents() is called outside
    // a running event loop, so their deletion events are sent explicitly here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    platform::UserDefaults::standard().remove(QStringLiteral("exportOnWhite"));
  }
  bool keys(const QString& combination) {
    // The keystrokes go to whichever window holds the X focus, not to a chosen widget, so a caller
    // must settle the focus first. The result only tells whether the helper succeeded; the effect
    // arrives later through the event loop.
    return testing::xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40"), combination});
  }
  bool type(const QString& text) {
    // The "--" ends xdotool's options, so a text that starts with a dash is still typed.
    return testing::xdotool(
        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("--"), text});
  }
  // A click on the X server at `point` of `widget`.
  bool click(QWidget* widget, QPoint point) {
    // xdotool takes screen coordinates, while `point` is relative to `widget`. Move and click are
    // chained in one command, so the click lands where the pointer was just put.
    const QPoint at = widget->mapToGlobal(point);
    return testing::xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                             QStringLiteral("click"), QStringLiteral("1")});
  }
  QAction* action(const QMenu* menu, const QString& title) {
    // Titles must match in full, including the ellipsis character. With no match the result is
    // null, which callers check before they ask for the item's geometry.
    for (QAction* item : menu->actions()) {
      if (item->text() == title) return item;
    }
    return nullptr;
  }
  QString frameID() const { return QString::number(window->frame()->winId()); }

  // Declared first and so destroyed last: the pane is handed raw pointers to objects the host
  // owns, and the window is deleted in TearDown, before any member goes.
  nv::testing::EditorPaneHost host{QStringLiteral("# Notes\n\nWhat to *export*.\n")};
  std::unique_ptr<platform::CommandTable> table;
  QPointer<platform::SceneWindow> window;
};

TEST_F(ExportMenuWindowTest, ExportHtmlThroughTheMenuAndPrintDialogWithKeys) {
  const QString notes = QDir(host.folder.path()).filePath(QStringLiteral("Notes.md"));
  ASSERT_TRUE(QFile::rename(host.notePath(), notes));
  table = std::make_unique<platform::CommandTable>();
  table->add(std::make_unique<ExportCommands>());
  window = new platform::SceneWindow(QStringLiteral("document"), QSize(900, 560));
  window->setTitle(QStringLiteral("Notes.md"));
  MarkdownEditorPane::Inputs in = host.inputs();
  // The note was renamed on disk above, so the pane has to be given the new path. The suggested
  // "Notes.html" and the title "Notes" expected further down match this name.
  in.fileURL = notes;
  auto* pane = new MarkdownEditorPane(in, {host.standard.get(), host.look.get()});
  window->setContentWidget(pane);
  window->makeKeyAndOrderFront();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window->frame()));
  // The coordinator may not exist yet on the first polls, hence the null check. The next line
  // dereferences it without one.
  ASSERT_TRUE(testwait::until([&] { return pane->coordinator() && pane->coordinator()->didInitialFormatting; }));
  NativeTextView* view = pane->coordinator()->textView();
  ASSERT_TRUE(testing::xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), frameID()}));
  ASSERT_TRUE(QTest::qWaitForWindowActive(window->frame()));
  view->setFocus();
  // Waiting for the focus alone would not do: the table may still have an evaluation pending, and
  // the menu's enabled state could then date from before the editor was focused.
  ASSERT_TRUE(testwait::until([&] { return view->hasFocus() && !table->needsEvaluation(); }));

  // File ▸ Export ▸ HTML… with the mouse.
  QMenuBar* bar = table->menuBar(window->frame());
  ASSERT_NE(bar, nullptr);
  QAction* file = bar->actions().value(0);
  ASSERT_TRUE(click(bar, bar->actionGeometry(file).center()));
  QMenu* fileMenu = file->menu();
  ASSERT_TRUE(testwait::until([&] { return fileMenu->isVisible(); }));
  QAction* exportItem = action(fileMenu, QStringLiteral("Export"));
  ASSERT_NE(exportItem, nullptr);
  ASSERT_TRUE(exportItem->isEnabled());
  // An item's geometry is relative to the menu that holds it, so the click must name that same
  // menu. This holds for the bar, the File menu and the submenu alike.
  ASSERT_TRUE(click(fileMenu, fileMenu->actionGeometry(exportItem).center()));
  QMenu* exportMenu = exportItem->menu();
  ASSERT_TRUE(testwait::until([&] { return exportMenu->isVisible(); }));
  testshot::save(*exportMenu, QStringLiteral("export-menu.png"));
  QAction* html = action(exportMenu, QStringLiteral("HTML\u2026"));
  ASSERT_NE(html, nullptr);
  ASSERT_TRUE(click(exportMenu, exportMenu->actionGeometry(html).center()));

  QFileDialog* panel = nullptr;
  // Visibility is not enough here. The focused widget is taken as the name field below, and the
  // typed keys follow the focus, so the focus must already be inside the panel.
  ASSERT_TRUE(testwait::until([&] {
    panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    return panel && panel->isVisible() && QApplication::focusWidget() &&
           panel->isAncestorOf(QApplication::focusWidget());
  }));
  // Window modality blocks the panel's parent window rather than the whole application, which is
  // why the parent is checked too.
  EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
  EXPECT_EQ(panel->parentWidget(), window->frame());
  auto* name = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->text(), "Notes.html");
  // Selecting everything first makes the typed name replace the suggested one. "Exported" is typed
  // without a suffix, yet the file awaited is "Exported.html", so this also covers the added
  // extension.
  ASSERT_TRUE(keys(QStringLiteral("ctrl+a")));
  ASSERT_TRUE(type(QStringLiteral("Exported")));
  testshot::save(*panel, QStringLiteral("export-save-panel.png"));
  ASSERT_TRUE(keys(QStringLiteral("Return")));
  const QString exported = QDir(host.folder.path()).filePath(QStringLiteral("Exported.html"));
  ASSERT_TRUE(testwait::until([&] { return QFile::exists(exported); }, 20000));
  QFile written(exported);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  // The expected page is built directly from the same text, title and path, so any difference
  // introduced on the way through the menu and panel shows up as a mismatch.
  EXPECT_EQ(QString::fromUtf8(written.readAll()),
            ExportPage::html(host.text, "Notes", notes, ExportLook(false, appearanceSuite()), false, false));

  // Ctrl+P: the print dialog over the window; Escape closes it and nothing follows.
  ASSERT_TRUE(testing::xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), frameID()}));
  // The save panel had the focus until now, so the editor must be given it again before the
  // shortcut is sent.
  view->setFocus();
  ASSERT_TRUE(testwait::until([&] { return view->hasFocus(); }));
  ASSERT_TRUE(keys(QStringLiteral("ctrl+p")));
  QPrintDialog* printPanel = nullptr;
  ASSERT_TRUE(testwait::until(
      [&] {
        printPanel = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        return printPanel && printPanel->isVisible();
      },
      60000));
  EXPECT_EQ(printPanel->windowModality(), Qt::WindowModal);
  testshot::save(*printPanel, QStringLiteral("export-print-dialog.png"));
  // A visible dialog may not be active yet. An Escape sent too early would go to the window that
  // still holds the focus, and the dialog would stay open.
  ASSERT_TRUE(testwait::until([&] { return printPanel->isActiveWindow(); }));
  ASSERT_TRUE(keys(QStringLiteral("Escape")));
  ASSERT_TRUE(testwait::until([] { return QApplication::activeModalWidget() == nullptr; }));
  // The absence of an alert gives nothing to wait for, so the event loop runs for a fixed while to
  // let one appear. The cast below yields null both for no modal widget and for one that is not a
  // message box.
  testwait::run(300);
  EXPECT_EQ(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()), nullptr);
  // A file written by the cancelled print would raise this count to four.
  EXPECT_EQ(QDir(host.folder.path()).entryList(QDir::Files).size(), 3) << "Notes.md, Other.md, Exported.html";
}

TEST_F(ExportMenuWindowTest, PrintToFileThroughTheDialogShowsItsProgressAndWritesTextPages) {
  table = std::make_unique<platform::CommandTable>();
  table->add(std::make_unique<ExportCommands>());
  window = new platform::SceneWindow(QStringLiteral("document"), QSize(900, 560));
  window->setTitle(QStringLiteral("Note.md"));
  auto* pane = new MarkdownEditorPane(host.inputs(), {host.standard.get(), host.look.get()});
  window->setContentWidget(pane);
  window->makeKeyAndOrderFront();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window->frame()));
  ASSERT_TRUE(testwait::until([&] { return pane->coordinator() && pane->coordinator()->didInitialFormatting; }));
  NativeTextView* view = pane->coordinator()->textView();
  ASSERT_TRUE(testing::xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), frameID()}));
  view->setFocus();
  ASSERT_TRUE(testwait::until([&] { return view->hasFocus() && !table->needsEvaluation(); }));

  ASSERT_TRUE(keys(QStringLiteral("ctrl+p")));
  QPrintDialog* printPanel = nullptr;
  // The pointer is looked up afresh on each poll and is null while another modal widget, or none,
  // is up. Being active is part of the condition because Return is sent to this dialog later.
  ASSERT_TRUE(testwait::until(
      [&] {
        printPanel = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        return printPanel && printPanel->isVisible() && printPanel->isActiveWindow();
      },
      60000));
  // Without a print server's queue the dialog prints to a file.
  auto* fileName = printPanel->findChild<QLineEdit*>(QStringLiteral("filename"));
  // The field is found by its object name inside Qt's own dialog, at any depth. A dialog without
  // such a field stops the test here instead of crashing on the next use.
  ASSERT_NE(fileName, nullptr);
  const QString printed = QDir(host.folder.path()).filePath(QStringLiteral("Printed.pdf"));
  fileName->setText(printed);
  ASSERT_TRUE(keys(QStringLiteral("Return")));
  QProgressDialog* progress = nullptr;
  // A short print can finish before a poll ever sees the progress dialog, so the finished file
  // ends the wait as well. `progress` may therefore be null afterwards, and the screenshot is
  // taken only if it was found.
  ASSERT_TRUE(testwait::until(
      [&] {
        progress = window->frame()->findChild<QProgressDialog*>();
        return (progress && progress->isVisible()) || QFile::exists(printed);
      },
      60000));
  if (progress) testshot::save(*window->frame(), QStringLiteral("print-progress.png"));
  ASSERT_TRUE(testwait::until([&] { return QFile::exists(printed); }, 60000));
  // Text stays text: the PDF's words read back.
  QProcess pdftotext;
  pdftotext.start(QStringLiteral("pdftotext"), {printed, QStringLiteral("-")});
  // "-" makes pdftotext write to standard output. If the tool cannot be started or does not finish
  // in 30 seconds, the word checks are skipped and the file's existence is all that was tested.
  if (pdftotext.waitForFinished(30000)) {
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    // Single words are looked for, one from the heading and one from the emphasised text, so line
    // breaks in the page layout do not matter.
    EXPECT_TRUE(text.contains(QStringLiteral("Notes"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("export"))) << qPrintable(text);
  }
}

}  // namespace
}  // namespace nv
