// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/runtime/DocumentController.h"

#include <utility>

namespace nv::platform {

namespace {

// Holds the installed controller and the base class's default behaviour. The pointer starts null
// and is not owned here, so whoever installs a controller must remove it before destroying it. The
// two opening variants end in the virtual openDocument, which a subclass supplies.
DocumentController*& installed() {
  static DocumentController* controller = nullptr;
  return controller;
}

}  // namespace

void DocumentController::openDocumentPresentingError(const QString& path, bool display, OpenCompletion completion) {
  openDocument(path, display, std::move(completion));
}

void DocumentController::openDocumentReplying(const QString& path, bool display, OpenReply reply) {
  // Taken before the request, since afterwards a newly opened document could be in the list too.
  const QList<Document*> heldBefore = documents();
  openDocument(path, display, [heldBefore, reply = std::move(reply)](Document* opened) {
    // A failed open replies with null and false.
    if (reply) reply(opened, opened && heldBefore.contains(opened));
  });
}

QList<SceneWindow*> DocumentController::windows(Document&) const { return {}; }
void DocumentController::makeWindows(Document&) {}
void DocumentController::showWindows(Document&) {}
QList<QString> DocumentController::recentDocumentURLs() const { return {}; }

DocumentController* DocumentController::shared() { return installed(); }

void DocumentController::setShared(DocumentController* controller) { installed() = controller; }

}  // namespace nv::platform
