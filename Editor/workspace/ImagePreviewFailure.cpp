// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/workspace/ImagePreviewFailure.h"

#include <QCoreApplication>

namespace nv {

// Maps each failure to its translated message, looked up under one shared translation context.
QString errorDescription(ImagePreviewFailure failure) {
  switch (failure) {
    case ImagePreviewFailure::missing:
      return QCoreApplication::translate("ImagePreviewFailure", "The image no longer exists.");
    case ImagePreviewFailure::unsupported:
      return QCoreApplication::translate("ImagePreviewFailure", "This image format cannot be previewed.");
    case ImagePreviewFailure::unreadable:
      return QCoreApplication::translate("ImagePreviewFailure", "The image could not be read.");
    case ImagePreviewFailure::tooLarge:
      return QCoreApplication::translate("ImagePreviewFailure", "The image exceeds the preview limits.");
    // Leaves the switch for the return after it, which also gives a value outside the enumerators
    // a message; with no default label, compilers can warn when a new enumerator has no case.
    case ImagePreviewFailure::outsideWorkspace:
      break;
  }
  return QCoreApplication::translate("ImagePreviewFailure", "The image is outside this workspace.");
}

}  // namespace nv
