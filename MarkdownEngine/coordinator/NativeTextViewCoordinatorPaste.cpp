// SPDX-License-Identifier: GPL-3.0-or-later
// The view's Paste is offered for a clipboard holding only an image.
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/coordinator/PasteboardImageReader.h"

namespace nv {

bool NativeTextViewCoordinator::canPasteImage(const QMimeData& data) const {
  return PasteboardImageReader::canPasteImage(data);
}

}  // namespace nv
