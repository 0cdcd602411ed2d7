#include "Platform/pasteboard/Pasteboard.h"

#include <QGuiApplication>

namespace nv::platform {

Pasteboard Pasteboard::general() { return Pasteboard(QGuiApplication::clipboard()); }

void Pasteboard::clearContents() {
  if (clipboard_) clipboard_->clear(mode_);
}

void Pasteboard::writeItem(std::unique_ptr<PasteboardItem> item) {
  if (clipboard_) clipboard_->setMimeData(item.release(), mode_);
}

const QMimeData* Pasteboard::contents() const {
  if (dragData_) return dragData_;
  return clipboard_ ? clipboard_->mimeData(mode_) : nullptr;
}

}  // namespace nv::platform
