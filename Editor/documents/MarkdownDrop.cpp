// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/documents/MarkdownDrop.h"

#include "Platform/files/Paths.h"
#include "Platform/pasteboard/FileURLs.h"
#include "Platform/runtime/DocumentController.h"
#include "Platform/runtime/MainThread.h"

namespace nv::MarkdownDrop {

using platform::DocumentController;

namespace {

// Picks Markdown files out of dropped data and opens them through the shared document controller.
// Each open reports to a callback, which closes untouched untitled documents if the file opened
// and then calls `openDocuments` with the remaining paths, until the list is empty. The hook
// behind `openFiles` is one function object shared by the whole program.
void closeUntouchedUntitled(DocumentController& controller, DocumentController::Document* opened) {
  for (DocumentController::Document* document : controller.documents()) {
    if (document != opened && !document->fileURL() && !document->hasUnsavedChanges()) document->close();
  }
}

}  // namespace

QStringList urls(const QMimeData& mime) {
  QStringList files = platform::localFileURLs(mime);
  files.removeIf([](const QString& path) { return !isMarkdownFile(path); });
  return files;
}

bool isMarkdownFile(const QString& path) {
  static const QStringList extensions{QStringLiteral("md"), QStringLiteral("markdown"), QStringLiteral("mdown"),
                                      QStringLiteral("txt"), QStringLiteral("text")};
  return extensions.contains(platform::paths::pathExtension(path).toLower());
}

OpenFiles& openFiles() {
  static OpenFiles hook = [](const QStringList& paths) { openDocuments(paths); };
  return hook;
}

void openDocuments(const QStringList& paths) {
  Q_ASSERT(platform::isMainThread());
  DocumentController* controller = DocumentController::shared();
  if (paths.isEmpty() || !controller) return;
  // Copied into the callback, since the caller's list may be gone when it runs.
  const QStringList rest = paths.mid(1);
  controller->openDocumentPresentingError(paths.first(), true, [rest](DocumentController::Document* opened) {
    // The controller is fetched anew because it may have gone while the file was opening; `opened`
    // is null for a file that failed, which closes nothing.
    if (DocumentController* current = DocumentController::shared(); opened && current) {
      closeUntouchedUntitled(*current, opened);
    }
    openDocuments(rest);
  });
}

}  // namespace nv::MarkdownDrop
