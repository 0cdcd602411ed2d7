// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A clipboard to write items to: the system clipboard or the X11 selection;
// or, read-only, the data of a drag.
#include <QClipboard>
#include <memory>

#include "Platform/pasteboard/PasteboardItem.h"

namespace nv::platform {

class Pasteboard {
 public:
  explicit Pasteboard(QClipboard* clipboard, QClipboard::Mode mode = QClipboard::Clipboard)
      : clipboard_(clipboard), mode_(mode) {}
  // The data a drag carries, which the caller keeps alive; writes do nothing.
  explicit Pasteboard(const QMimeData* dragData) : clipboard_(nullptr), dragData_(dragData) {}

  // The application's system clipboard.
  static Pasteboard general();

  // Removes whatever the clipboard holds.
  void clearContents();
  // Puts `item` on the clipboard as its only content; the clipboard owns it.
  void writeItem(std::unique_ptr<PasteboardItem> item);
  // What the clipboard holds now, or null.
  const QMimeData* contents() const;
  // A number that changes whenever the clipboard's content does, so that
  // what is read from it (each read may ask the window system) can be kept
  // until then. A drag's data never changes.
  quint64 changeCount() const;

 private:
  QClipboard* clipboard_;
  QClipboard::Mode mode_ = QClipboard::Clipboard;
  const QMimeData* dragData_ = nullptr;
};

}  // namespace nv::platform
