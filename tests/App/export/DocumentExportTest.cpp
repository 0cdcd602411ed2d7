// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPrinter>

#include "App/chrome/EditorFocusKeys.h"
#include "App/editorwindow/DocumentActions.h"
#include "App/editorwindow/MarkdownEditorPane.h"
#include "App/export/DocumentExport.h"
#include "App/export/ExportCommands.h"
#include "App/look/AppearanceSuite.h"
#include "App/look/ExportLook.h"
#include "App/look/ExportPage.h"
#include "Platform/files/UserDefaults.h"
#include "Platform/pdf/PdfRaster.h"
#include "Platform/window/CommandTable.h"
#include "Platform/window/FocusedValues.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/WindowFrame.h"
#include "tests/support/EditorPaneHost.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/PdfFixtures.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScriptedDialogs.h"

namespace nv {
namespace {

using platform::CommandMenu;
using platform::FileError;
using platform::FileErrorCode;

// Serves both as the file on disk and as the editor's text, and the expected pages are built from
// it.
const QString noteText = QStringLiteral("# Export heading\n\nSome *text* to export.\n");

// Tests here drive export as a user would: showEditor opens a window and publishes its
// DocumentActions as a focused value, choose triggers a File menu item, and scripted dialogs
// answer the panels. Answers must be queued before choose, since the panel is asked for during the
// trigger. Writers installed by a test replace the real output step and stay in force until
// TearDown.
class DocumentExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"tmp", "config"}) ASSERT_TRUE(QDir(root_.path()).mkpath(QString::fromLatin1(name)));
    environment_.set("TMPDIR", QFile::encodeName(root_.filePath("tmp")));
    // The two settings live in shared stores that outlast a fixture, so they are cleared before
    // and after a test to keep one test's theme or white background out of the next.
    clearExportSettings();
    ASSERT_TRUE(host.listFolder());
    QFile note(host.notePath());
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.write(noteText.toUtf8());
  }
  void TearDown() override {
    // Writers installed by the tests capture locals by reference, and those are gone by now. They
    // are dropped before the window is deleted and events run, so that nothing can call them.
    DocumentExport::installWriters({});
    // The command table goes before the window, whose frame holds the menu bar it supplied.
    table.reset();
    delete window.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    clearExportSettings();
    environment_.restore();
  }
  static void clearExportSettings() {
    platform::UserDefaults::standard().remove(QStringLiteral("exportOnWhite"));
    appearanceSuite().remove(QStringLiteral("editorTheme"));
  }

  // A document window on Note.md, renamed Notes.md, its editor focused, under the export commands.
  void showEditor(bool saved = true) {
    // Renaming gives the document the base name "Notes", which the suggested file names and page
    // titles are checked against.
    const QString notes = QDir(host.folder.path()).filePath(QStringLiteral("Notes.md"));
    QFile::rename(host.notePath(), notes);
    window = new platform::SceneWindow(QStringLiteral("document"), QSize(800, 600));
    MarkdownEditorPane::Inputs in = host.inputs();
    // An unsaved document has no file URL, even though the file itself is still on disk.
    in.fileURL = saved ? std::optional<QString>(notes) : std::nullopt;
    host.text = noteText;
    pane = new MarkdownEditorPane(in, {host.standard.get(), host.look.get()});
    window->setContentWidget(pane);
    table = std::make_unique<platform::CommandTable>();
    table->add(std::make_unique<ExportCommands>());
    window->makeKeyAndOrderFront();
    // The order matters: the pane settles first, then its actions become the focused value, and
    // then the commands are evaluated so that the menu items see those actions.
    ASSERT_TRUE(testwait::until([&] { return pane->coordinator() && !pane->isEvaluationScheduled(); }));
    ASSERT_TRUE(testwait::until([&] { return focusedActions() != nullptr; }));
    table->evaluate();
  }
  static DocumentActions* focusedActions() {
    return platform::FocusedValues::current().value(documentActionsKey()).value_or(nullptr);
  }
  QString notesPath() const { return QDir(host.folder.path()).filePath(QStringLiteral("Notes.md")); }
  QString folderPath(const QString& name) const { return QDir(host.folder.path()).filePath(name); }

  // Walks the File menu one title at a time. For "Export/HTML…" the first pass finds Export and
  // moves into its submenu, and the second returns the HTML item. A missing title, or a step into
  // an item without a submenu, gives null.
  QAction* item(const QString& path) const {
    QMenuBar* bar = table->menuBar(window->frame());
    const QMenu* shown = bar ? bar->actions().value(int(CommandMenu::file))->menu() : nullptr;
    const QStringList titles = path.split(u'/');
    for (qsizetype i = 0; shown && i < titles.size(); ++i) {
      QAction* found = nullptr;
      for (QAction* action : shown->actions()) {
        if (action->text() == titles[i]) found = action;
      }
      if (!found || i + 1 == titles.size()) return found;
      shown = found->menu();
    }
    return nullptr;
  }
  // Chooses a File menu item; false when it is missing or disabled.
  bool choose(const QString& path) {
    // Evaluated first, so that the enabled state read below matches the current focus and not an
    // earlier one.
    table->evaluate();
    QAction* action = item(path);
    if (!action || !action->isEnabled()) return false;
    action->trigger();
    return true;
  }
  static QByteArray read(const QString& path) {
    QFile file(path);
    // The marker keeps a file that cannot be opened from comparing equal to an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
  }

  // Declared first and so destroyed last: the temporary folder outlasts the members below, and
  // TearDown has restored TMPDIR before it is removed.
  QTemporaryDir root_;
  nv::testing::ScopedEnvironment environment_;
  nv::testing::ScriptedDialogsScope dialogs;
  nv::testing::EditorPaneHost host;
  QPointer<platform::SceneWindow> window;
  QPointer<MarkdownEditorPane> pane;
  std::unique_ptr<platform::CommandTable> table;
};

TEST_F(DocumentExportTest, HtmlExportThroughTheMenu) {
  showEditor();
  const QString chosen = folderPath("Chosen.html");
  dialogs->saveNext(chosen, false);
  ASSERT_TRUE(choose("Export/HTML\u2026"));
  ASSERT_EQ(dialogs->savePanels.size(), 1u);
  const platform::SavePanelSpec& spec = dialogs->savePanels[0];
  EXPECT_EQ(spec.mimeType, "text/html");
  EXPECT_EQ(spec.suggestedName, "Notes.html");
  EXPECT_EQ(spec.directory, host.folder.path());
  EXPECT_FALSE(spec.checkboxChecked);
  EXPECT_EQ(spec.checkboxTitle, "White background, for printing");
  EXPECT_EQ(dialogs->savePanelWindows[0], window->window());
  // The panel is recorded as soon as the item is triggered, but the file may be written later, so
  // its arrival is polled for.
  ASSERT_TRUE(testwait::until([&] { return QFile::exists(chosen); }));
  EXPECT_EQ(QString::fromUtf8(read(chosen)),
            ExportPage::html(noteText, "Notes", notesPath(), ExportLook(false, appearanceSuite()), false, false));

  // With the box on: the plain look, remembered for the next panel.
  appearanceSuite().set(QStringLiteral("sumi"), QStringLiteral("editorTheme"));
  dialogs->saveNext(chosen, true);
  ASSERT_TRUE(choose("Export/HTML\u2026"));
  // The file is already there from the first export, so its existence would prove nothing; the
  // wait is for the new contents.
  ASSERT_TRUE(testwait::until([&] {
    return QString::fromUtf8(read(chosen)) ==
           ExportPage::html(noteText, "Notes", notesPath(), ExportLook(true, appearanceSuite()), false, false);
  }));
  // No path stands for a cancelled panel. The false that comes with it must not be stored, which
  // the stored setting shows afterwards.
  dialogs->saveNext(std::nullopt, false);
  ASSERT_TRUE(choose("Export/HTML\u2026"));
  EXPECT_TRUE(dialogs->savePanels.back().checkboxChecked);
  // Cancelling keeps the remembered choice.
  EXPECT_TRUE(platform::UserDefaults::standard().boolValue("exportOnWhite"));
  EXPECT_TRUE(dialogs->alerts.empty());
}

TEST_F(DocumentExportTest, LookIsReadWhenThePanelIsConfirmed) {
  showEditor();
  const QString chosen = folderPath("Late.html");
  // The theme changes while the panel is being answered, after the menu item was chosen. A look
  // read at the moment of choosing would still have the earlier theme, while the expected page
  // below is built from the new one.
  dialogs->saveAnswers.push_back([&](const platform::SavePanelSpec&) {
    appearanceSuite().set(QStringLiteral("sumi"), QStringLiteral("editorTheme"));
    return platform::SavePanelResult{chosen, false};
  });
  ASSERT_TRUE(choose("Export/HTML\u2026"));
  ASSERT_TRUE(testwait::until([&] { return QFile::exists(chosen); }));
  EXPECT_EQ(QString::fromUtf8(read(chosen)),
            ExportPage::html(noteText, "Notes", notesPath(), ExportLook(false, appearanceSuite()), false, false));
  // Shows that the themed and the white look really differ under this theme, at least in their
  // page background.
  EXPECT_NE(ExportLook(false, appearanceSuite()).pageBackground(),
            ExportLook(true, appearanceSuite()).pageBackground());
}

TEST_F(DocumentExportTest, UnsavedDocumentIsUntitled) {
  showEditor(false);
  // The PDF panel is cancelled but still recorded, so two panels are expected below while just the
  // HTML file is written.
  dialogs->saveNext(std::nullopt, false);
  ASSERT_TRUE(choose("Export/PDF\u2026"));
  dialogs->saveNext(folderPath("U.html"), false);
  ASSERT_TRUE(choose("Export/HTML\u2026"));
  ASSERT_EQ(dialogs->savePanels.size(), 2u);
  EXPECT_EQ(dialogs->savePanels[0].suggestedName, "Untitled.pdf");
  EXPECT_EQ(dialogs->savePanels[0].mimeType, "application/pdf");
  EXPECT_EQ(dialogs->savePanels[1].suggestedName, "Untitled.html");
  // Without a file there is no folder to propose, so the directory is empty.
  EXPECT_EQ(dialogs->savePanels[1].directory, QString());
  ASSERT_TRUE(testwait::until([&] { return QFile::exists(folderPath("U.html")); }));
  EXPECT_TRUE(read(folderPath("U.html")).contains("<title>Untitled</title>"));
}

TEST_F(DocumentExportTest, PdfExportAndPrintingGoThroughThePagePrinter) {
  showEditor();
  const QString pdf = folderPath("Notes.pdf");
  dialogs->saveNext(pdf, false);
  ASSERT_TRUE(choose("Export/PDF\u2026"));
  ASSERT_TRUE(testwait::until([&] { return QFile::exists(pdf); }, 120000));
  // The text check is left out when pdftotext gives no result to look at; the existence of the
  // file is checked either way.
  if (const auto text = nv::testing::runPoppler("pdftotext", {pdf, "-"})) {
    EXPECT_TRUE(text->output.contains("Export heading")) << qPrintable(text->output);
  }

  // Printing: the plain look and no background, whatever the theme and exportOnWhite say.
  appearanceSuite().set(QStringLiteral("sumi"), QStringLiteral("editorTheme"));
  std::optional<QString> printedPage;
  // Two levels of optional: the outer one tells whether the writer was called at all, the inner
  // one is the background it was given. The test wants the outer set and the inner empty.
  std::optional<std::optional<platform::Color>> printedBackground;
  bool printFinished = false;
  // Fetched before the replacement is installed, so that the recording writer can pass the job on
  // to the real one and a PDF is still made.
  const DocumentExport::Writers real = DocumentExport::writers();
  DocumentExport::installWriters(
      {{},
       [&](const QString& html, const std::optional<QString>& saveTo, QWidget* on,
           const std::optional<platform::Color>& background, DocumentExport::Completion done) {
         // A missing target path is what tells printing apart from a PDF export, as both use this
         // writer.
         EXPECT_FALSE(saveTo);
         printedPage = html;
         printedBackground = background;
         // The completion is wrapped so the test learns when printing has ended, and the failure,
         // if there is one, still reaches the original completion.
         real.printHTML(html, saveTo, on, background,
                        [&, done = std::move(done)](const std::optional<ExportError>& failure) {
                          printFinished = true;
                          done(failure);
                        });
       }});
  const QString printed = folderPath("Printed.pdf");
  // Answers the print dialog by sending the output to a PDF file, so no printer is needed; true
  // means the dialog was accepted.
  dialogs->printAnswers.push_back([&](QPrinter* printer) {
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(printed);
    return true;
  });
  ASSERT_TRUE(choose("Print\u2026"));
  // The file appears before the printer has finished writing it.
  ASSERT_TRUE(testwait::until([&] { return printFinished; }, 120000));
  ASSERT_TRUE(printedPage);
  EXPECT_EQ(*printedPage,
            ExportPage::html(noteText, "Notes", notesPath(), ExportLook(true, appearanceSuite()), false, false));
  EXPECT_EQ(*printedBackground, std::nullopt);
  EXPECT_EQ(dialogs->printPanels.size(), 1u);
  const auto raster = platform::PdfRaster::open(printed);
  ASSERT_NE(raster, nullptr);
  const QImage first = raster->render(0, QSize(200, 283));
  // A pixel near the corner, away from the text, shows whether a page background was painted.
  EXPECT_EQ(first.pixelColor(3, 3), QColor(Qt::white));
  EXPECT_TRUE(dialogs->alerts.empty());
}

TEST_F(DocumentExportTest, FailuresShowOneAlertAndPrintFailuresNone) {
  showEditor();
  const QString chosen = folderPath("Kept.html");
  QFile old(chosen);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("old bytes");
  old.close();
  // Reports a failure without touching the path, so the old bytes checked below must survive
  // whatever the export does before it calls the writer.
  DocumentExport::installWriters({[&](const QString& path, const QByteArray&) -> platform::FileResult<void> {
                                    return FileError::file(FileErrorCode::fileWriteNoPermission, path);
                                  },
                                  [](const QString&, const std::optional<QString>& saveTo, QWidget*,
                                     const std::optional<platform::Color>&, DocumentExport::Completion done) {
                                    // One writer serves both cases: with a target path it reports
                                    // emptyOutput, the error the second alert shows, and without
                                    // one it reports load.
                                    done(saveTo ? std::optional<ExportError>(PDFExportError::emptyOutput)
                                                : std::optional<ExportError>(PDFExportError::load));
                                  }});

  // Confirming with the box off stores false even though the export fails.
  platform::UserDefaults::standard().set(true, QStringLiteral("exportOnWhite"));
  dialogs->saveNext(chosen, false);
  ASSERT_TRUE(choose("Export/HTML\u2026"));
  ASSERT_TRUE(testwait::until([&] { return !dialogs->alerts.empty(); }));
  EXPECT_FALSE(platform::UserDefaults::standard().boolValue("exportOnWhite"));
  EXPECT_EQ(dialogs->alerts[0].messageText,
            FileError::file(FileErrorCode::fileWriteNoPermission, chosen).localizedDescription());
  // Alerts counts them all, sheets just those attached to a window; the gap between the two
  // reveals the application-modal alert at the end.
  EXPECT_EQ(dialogs->sheets.size(), 1u) << "a sheet on the editor's window";
  EXPECT_EQ(read(chosen), "old bytes");

  dialogs->saveNext(folderPath("Empty.pdf"), false);
  ASSERT_TRUE(choose("Export/PDF\u2026"));
  ASSERT_TRUE(testwait::until([&] { return dialogs->alerts.size() == 2; }));
  EXPECT_EQ(dialogs->alerts[1].messageText, "The PDF export did not produce any document content.");
  EXPECT_EQ(dialogs->sheets.size(), 2u);

  // Printing failures are not reported.
  ASSERT_TRUE(choose("Print\u2026"));
  // The absence of an alert cannot be waited for, so the event loop runs for a fixed time and the
  // count must still be 2.
  testwait::run(100);
  EXPECT_EQ(dialogs->alerts.size(), 2u);

  // A failure after the window closed: application-modal.
  DocumentExport::Completion late;
  // This writer keeps the completion instead of calling it, so the test can decide when the export
  // ends, here after the window is hidden.
  DocumentExport::installWriters(
      {{},
       [&](const QString&, const std::optional<QString>&, QWidget*, const std::optional<platform::Color>&,
           DocumentExport::Completion done) { late = std::move(done); }});
  dialogs->saveNext(folderPath("Late.pdf"), false);
  ASSERT_TRUE(choose("Export/PDF\u2026"));
  ASSERT_TRUE(testwait::until([&] { return bool(late); }));
  window->frame()->hide();
  // The completion shows its alert before it returns, so the counts are read without waiting: 3
  // alerts, still 2 sheets.
  late(ExportError(PDFExportError::emptyOutput));
  EXPECT_EQ(dialogs->alerts.size(), 3u);
  EXPECT_EQ(dialogs->sheets.size(), 2u) << "not a sheet";
}

TEST_F(DocumentExportTest, TwoExportsFinishWithTheirOwnFiles) {
  showEditor();
  std::vector<std::pair<QString, DocumentExport::Completion>> pending;
  const DocumentExport::Writers real = DocumentExport::writers();
  DocumentExport::installWriters(
      {{},
       [&](const QString& html, const std::optional<QString>& saveTo, QWidget* on,
           const std::optional<platform::Color>& background, DocumentExport::Completion done) {
         // The completion is copied here before the next line moves it away; in the other order an
         // emptied one would be stored. The path can be read without a check because the test
         // makes PDF exports and does not print.
         pending.emplace_back(*saveTo, done);
         real.printHTML(html, saveTo, on, background, std::move(done));
       }});
  // The second export is started without waiting for the first, so both may be under way at once
  // and must keep their own paths.
  for (const char* name : {"First.pdf", "Second.pdf"}) {
    dialogs->saveNext(folderPath(name), false);
    ASSERT_TRUE(choose("Export/PDF\u2026"));
  }
  ASSERT_TRUE(testwait::until(
      [&] { return QFile::exists(folderPath("First.pdf")) && QFile::exists(folderPath("Second.pdf")); }, 120000));
  ASSERT_EQ(pending.size(), 2u);
  EXPECT_EQ(pending[0].first, folderPath("First.pdf"));
  EXPECT_EQ(pending[1].first, folderPath("Second.pdf"));
  // The files can exist before the completions have run, so a late failure gets 100 ms to show its
  // alert.
  testwait::run(100);
  EXPECT_TRUE(dialogs->alerts.empty());
}

TEST_F(DocumentExportTest, WithoutAnEditorNothingHappens) {
  showEditor();
  EXPECT_TRUE(item("Export")->isEnabled());
  EXPECT_TRUE(item("Print\u2026")->isEnabled());
  EXPECT_EQ(item("Print\u2026")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
  // Hiding the pane is paired with removing the published value by hand, and the wait confirms
  // that no actions are focused before the commands are evaluated again.
  pane->hide();
  window->focusedValues().remove(documentActionsKey());
  ASSERT_TRUE(testwait::until([&] { return focusedActions() == nullptr; }));
  table->evaluate();
  EXPECT_FALSE(item("Export")->isEnabled());
  EXPECT_FALSE(item("Print\u2026")->isEnabled());
  // Triggering a disabled QAction does nothing, so no print panel may appear.
  item("Print\u2026")->trigger();
  testwait::run(50);
  EXPECT_TRUE(dialogs->printPanels.empty());

  // An editor whose proxy has no text.
  MarkdownEditorProxy detached;
  // Calls the three entry points directly, past the menu's enabled check. With no text behind the
  // proxy they must return before asking for a panel.
  const DocumentActions bare{&detached, notesPath(), {}};
  DocumentExport::exportHTML(bare);
  DocumentExport::exportPDF(bare);
  DocumentExport::printDocument(bare);
  testwait::run(50);
  EXPECT_TRUE(dialogs->savePanels.empty());
  EXPECT_TRUE(dialogs->printPanels.empty());
}

TEST(DocumentExportName, DefaultName) {
  // Just the last extension is dropped: "a.b.markdown" gives "a.b", and a name without a dot stays
  // whole.
  const struct {
    std::optional<QString> file;
    const char* name;
  } cases[] = {{std::nullopt, "Untitled"},
               {QStringLiteral("/d/Notes.md"), "Notes"},
               {QStringLiteral("/d/a.b.markdown"), "a.b"},
               {QStringLiteral("/d/README"), "README"}};
  // The proxy is null, so the name has to come from the file path alone.
  for (const auto& c : cases) EXPECT_EQ(DocumentExport::defaultName({nullptr, c.file, {}}), c.name);
}

}  // namespace
}  // namespace nv
