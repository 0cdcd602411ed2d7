// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/pasteboard/Pasteboard.h"

#include <QGuiApplication>
#include <QPointer>
#include <array>

namespace nv::platform {

// Wraps one mode of a Qt clipboard, or a drag's data with no clipboard behind it, in which case
// clearing and writing do nothing.
Pasteboard Pasteboard::general() { return Pasteboard(QGuiApplication::clipboard()); }

void Pasteboard::clearContents() {
  if (clipboard_) clipboard_->clear(mode_);
}

void Pasteboard::writeItem(std::unique_ptr<PasteboardItem> item) {
  // Ownership passes to the clipboard here; without one, the item is freed when the method
  // returns.
  if (clipboard_) clipboard_->setMimeData(item.release(), mode_);
}

const QMimeData* Pasteboard::contents() const {
  if (dragData_) return dragData_;
  return clipboard_ ? clipboard_->mimeData(mode_) : nullptr;
}

quint64 Pasteboard::changeCount() const {
  if (!clipboard_) return 0;
  // Counted from the first call on, once per clipboard (tests may make a new application).
  static QPointer<QClipboard> counted;
  static std::array<quint64, 3> counts{};
  if (counted != clipboard_) {
    counted = clipboard_;
    // Moving every count on keeps numbers handed out for an earlier clipboard from matching this
    // one's.
    for (quint64& count : counts) ++count;
    // The clipboard is also the context object, so the connection ends with it.
    QObject::connect(clipboard_, &QClipboard::changed, clipboard_, [](QClipboard::Mode mode) {
      if (std::size_t(mode) < counts.size()) ++counts[std::size_t(mode)];
    });
  }
  return std::size_t(mode_) < counts.size() ? counts[std::size_t(mode_)] : 0;
}

}  // namespace nv::platform
