#include "Platform/runtime/DocumentController.h"

namespace nv::platform {

namespace {

DocumentController*& installed() {
  static DocumentController* controller = nullptr;
  return controller;
}

}  // namespace

QList<SceneWindow*> DocumentController::windows(Document&) const { return {}; }
void DocumentController::makeWindows(Document&) {}
void DocumentController::showWindows(Document&) {}
QList<QString> DocumentController::recentDocumentURLs() const { return {}; }

DocumentController* DocumentController::shared() { return installed(); }

void DocumentController::setShared(DocumentController* controller) { installed() = controller; }

}  // namespace nv::platform
