// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/export/DocumentExport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>

#include "App/chrome/ErrorAlert.h"
#include "App/editorwindow/DocumentActions.h"
#include "App/editorwindow/SettingsVocabulary.h"
#include "App/export/PagePrinter.h"
#include "App/look/AppearanceSuite.h"
#include "App/look/ExportLook.h"
#include "App/look/ExportPage.h"
#include "MarkdownEngine/coordinator/MarkdownEditorProxy.h"
#include "Platform/files/FileWriting.h"
#include "Platform/files/UserDefaults.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/window/Dialogs.h"

namespace nv::DocumentExport {

namespace {

// Created on first use with empty members, which writers() fills in.
Writers& installedWriters() {
  static Writers writers;
  return writers;
}

// The editor's window while it still shows, else none.
QWidget* shownWindow(const QPointer<QWidget>& window) {
  // The test is on the top-level window, not on the editor widget itself. A destroyed widget gives
  // nullptr as well.
  return window && window->window()->isVisible() ? window.data() : nullptr;
}

// The page of the document as it was when the command was chosen.
QString exportPage(const QString& text, const QString& title, const std::optional<QString>& fileURL,
                   const ExportLook& look) {
  return ExportPage::html(text, title, fileURL, look, false, false);
}

}  // namespace

// Fills only the empty members, so a replacement that sets one writer gets the real one for the
// other. The reference is to the shared object and shows later replacements too.
const Writers& writers() {
  Writers& installed = installedWriters();
  if (!installed.writeHTML) {
    installed.writeHTML = [](const QString& path, const QByteArray& bytes) {
      return platform::writeAtomically(path, bytes);
    };
  }
  if (!installed.printHTML) {
    installed.printHTML = [](const QString& html, const std::optional<QString>& saveTo, QWidget* window,
                             const std::optional<platform::Color>& background, Completion completion) {
      PagePrinter::printHTML(html, saveTo, window, background, std::move(completion));
    };
  }
  return installed;
}

Writers installWriters(Writers replacement) {
  // Fills the current writers first, so the set handed back is complete and can be passed in again
  // to restore it.
  writers();
  return std::exchange(installedWriters(), std::move(replacement));
}

QString defaultName(const DocumentActions& actions) {
  if (!actions.fileURL) return QCoreApplication::translate("DocumentExport", "Untitled");
  const QFileInfo file(*actions.fileURL);
  const QString name = file.fileName();
  const qsizetype dot = name.lastIndexOf(u'.');
  // "notes.tar.gz" has its last dot at 9 and gives "notes.tar". A dot at 0, as in ".profile", or
  // no dot at all (-1) keeps the whole name.
  return dot > 0 ? name.left(dot) : name;
}

void exportHTML(const DocumentActions& actions) {
  if (!actions.proxy) return;
  // Text, title and file are copied before the panel opens, so edits made while it is up do not
  // reach the export, and the actions need not live until then.
  const std::optional<QString> text = actions.proxy->text();
  if (!text) return;
  const QString title = defaultName(actions);
  const std::optional<QString> fileURL = actions.fileURL;
  chooseExportDestination(actions, QStringLiteral("text/html"), title + QStringLiteral(".html"),
                          [text = *text, title, fileURL](const QString& path, const ExportLook& look, Completion done) {
                            const QByteArray page = exportPage(text, title, fileURL, look).toUtf8();
                            // The writer is looked up when the export runs, so one installed while
                            // the panel was open is used.
                            const platform::FileResult<void> written = writers().writeHTML(path, page);
                            // An empty optional reports success; the write has finished by now, so
                            // the completion runs at once.
                            done(written ? std::nullopt : std::optional<ExportError>(written.error()));
                          });
}

void exportPDF(const DocumentActions& actions) {
  if (!actions.proxy) return;
  const std::optional<QString> text = actions.proxy->text();
  if (!text) return;
  // The editor may be closed while the panel is open or the export waits; the QPointer then passes
  // nullptr instead of a dangling window.
  const QPointer<QWidget> window = actions.proxy->window();
  const QString title = defaultName(actions);
  const std::optional<QString> fileURL = actions.fileURL;
  chooseExportDestination(
      actions, QStringLiteral("application/pdf"), title + QStringLiteral(".pdf"),
      [text = *text, title, fileURL, window](const QString& path, const ExportLook& look, Completion done) {
        // The completion is handed on to the printer, so the outcome is reported when the printer
        // calls it, not when this returns.
        writers().printHTML(exportPage(text, title, fileURL, look), path, window, look.pageBackground(),
                            std::move(done));
      });
}

void printDocument(const DocumentActions& actions) {
  if (!actions.proxy) return;
  const std::optional<QString> text = actions.proxy->text();
  if (!text) return;
  const QPointer<QWidget> window = actions.proxy->window();
  const QString title = defaultName(actions);
  const std::optional<QString> fileURL = actions.fileURL;
  // Runs on a later main turn, after the command has returned, and therefore works on copies
  // rather than on the actions.
  platform::Scheduler::mainAsync([text = *text, title, fileURL, window] {
    // A printout is always on white paper.
    const ExportLook look(true, appearanceSuite());
    writers().printHTML(exportPage(text, title, fileURL, look), std::nullopt, window, std::nullopt,
                        [](const std::optional<ExportError>&) {});
  });
}

void chooseExportDestination(const DocumentActions& actions, const QString& mimeType, const QString& suggestedName,
                             Export run) {
  platform::SavePanelSpec spec;
  spec.mimeType = mimeType;
  spec.suggestedName = suggestedName;
  // A document without a file leaves the directory unset.
  if (actions.fileURL) spec.directory = QFileInfo(*actions.fileURL).absolutePath();
  spec.canCreateDirectories = true;
  spec.checkboxTitle = QCoreApplication::translate("DocumentExport", "White background, for printing");
  // The checkbox starts from the choice that startExport stored at the last confirmed export.
  spec.checkboxChecked = platform::UserDefaults::standard().boolValue(settingskeys::exportOnWhite().key());
  const QPointer<QWidget> window = actions.proxy ? actions.proxy->window() : nullptr;
  auto confirmed = [window, run = std::move(run)](const platform::SavePanelResult& answer) {
    // A cancelled panel has no path: nothing is exported and the stored choice stays.
    if (answer.path) startExport(window, *answer.path, answer.checked, run);
  };
  // The window-modal panel answers later through the closure, whereas runSavePanel returns its
  // answer, which goes through the same closure straight away.
  if (window) {
    platform::Dialogs::shared().beginSavePanel(window, spec, std::move(confirmed));
  } else {
    confirmed(platform::Dialogs::shared().runSavePanel(spec));
  }
}

void startExport(QWidget* editorWindow, const QString& path, bool onWhite, Export run) {
  // Stored on confirmation, before the export runs, so the choice is remembered even if the export
  // fails.
  platform::UserDefaults::standard().set(onWhite, settingskeys::exportOnWhite().key());
  // Built now rather than in the task below, so an appearance change in between does not alter the
  // export.
  const ExportLook look(onWhite, appearanceSuite());
  // The raw pointer is wrapped because the widget may be destroyed before the task or its
  // completion runs.
  const QPointer<QWidget> window = editorWindow;
  platform::Scheduler::mainAsync([window, path, look, run = std::move(run)] {
    run(path, look, [window](const std::optional<ExportError>& failure) {
      // Whether the window still shows is asked at the moment of failure; without it the alert is
      // application-modal.
      if (failure) showExportError(*failure, shownWindow(window));
    });
  });
}

void showExportError(const ExportError& error, QWidget* window) {
  const platform::AlertSpec alert = makeErrorAlert(error.description());
  if (window) {
    platform::Dialogs::shared().beginAlert(window, alert, {});
  } else {
    platform::Dialogs::shared().runAlert(alert);
  }
}

}  // namespace nv::DocumentExport
