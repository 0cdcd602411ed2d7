#include "Platform/runtime/DocumentController.h"

namespace nv::platform {

namespace {

DocumentController*& installed() {
  static DocumentController* controller = nullptr;
  return controller;
}

}  // namespace

DocumentController* DocumentController::shared() { return installed(); }

void DocumentController::setShared(DocumentController* controller) { installed() = controller; }

}  // namespace nv::platform
