// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/workspace/VideoPreviewFailure.h"

#include <QCoreApplication>

namespace nv {

// Gives the user-facing sentence for each reason a video preview can fail, translated through Qt.
QString errorDescription(VideoPreviewFailure failure) {
  switch (failure) {
    case VideoPreviewFailure::missing:
      return QCoreApplication::translate("VideoPreviewFailure", "The video no longer exists.");
    case VideoPreviewFailure::unsupported:
      return QCoreApplication::translate("VideoPreviewFailure", "This video format or encoding cannot be played.");
    case VideoPreviewFailure::unreadable:
      return QCoreApplication::translate("VideoPreviewFailure", "The video could not be read.");
    // Leaves the switch for the return below, so a value that matches no enumerator also gets this
    // message and every path returns a text.
    case VideoPreviewFailure::outsideWorkspace:
      break;
  }
  return QCoreApplication::translate("VideoPreviewFailure", "The video is outside this workspace.");
}

}  // namespace nv
