// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the export and print commands do with the focused editor's document
// (DocumentActions): HTML and PDF export through a save panel that carries
// the white-background choice, printing on white paper, and the alert for
// an export that failed. Every export reads its look once, when the panel is
// confirmed. Main thread only.
#include <QString>
#include <functional>
#include <optional>

#include "App/export/ExportError.h"
#include "Platform/files/FileError.h"
#include "Platform/graphics/Color.h"

class QWidget;

namespace nv {

struct DocumentActions;
struct ExportLook;

namespace DocumentExport {

using Completion = std::function<void(const std::optional<ExportError>&)>;
// Writes the chosen file from the page, given the path and the look read at
// confirmation; reports its failure, if any, to the completion.
using Export = std::function<void(const QString& path, const ExportLook& look, Completion done)>;

// The page's title and the base of the suggested file name: the file's name
// without its last extension, else the translated "Untitled".
QString defaultName(const DocumentActions& actions);

// The three commands; each does nothing without an editor or its text.
void exportHTML(const DocumentActions& actions);
void exportPDF(const DocumentActions& actions);
void printDocument(const DocumentActions& actions);

// The save panel for `mimeType` with `suggestedName` in the document's folder
// and the "White background, for printing" checkbox; window-modal on the
// editor's window, else application-modal. A confirmed panel starts `run`.
void chooseExportDestination(const DocumentActions& actions, const QString& mimeType, const QString& suggestedName,
                             Export run);
// The confirmation: stores the checkbox under exportOnWhite, reads the look,
// and on the next main turn runs the export, showing its failure on the
// editor's window (captured when the command was chosen) while it still shows.
void startExport(QWidget* editorWindow, const QString& path, bool onWhite, Export run);
// One alert with the error's description: a sheet on `window` while it shows,
// else application-modal.
void showExportError(const ExportError& error, QWidget* window);

// What writes the files, replaceable so that tests can time the outcomes
// and inject failures.
struct Writers {
  std::function<platform::FileResult<void>(const QString& path, const QByteArray& bytes)> writeHTML;
  std::function<void(const QString& html, const std::optional<QString>& saveTo, QWidget* window,
                     const std::optional<platform::Color>& background, Completion completion)>
      printHTML;
};
// The writers in use: writeAtomically and PagePrinter::printHTML unless replaced.
const Writers& writers();
// Replaces the writers (empty members: the real ones) and hands back the previous.
Writers installWriters(Writers replacement);

}  // namespace DocumentExport

}  // namespace nv
