// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The state of one image shown in a workspace window: the file as it was
// asked for and where its decoding stands. An immutable value; the session
// replaces it to move the phase.
#include <QImage>
#include <QUrl>

#include "Editor/workspace/ImagePreviewFailure.h"

namespace nv {

struct WorkspaceImagePreview {
  struct Phase {
    enum class Kind { ready, failed, loading };
    Kind kind = Kind::loading;
    QImage image;                                                   // when ready: at most 2048 on its longer side
    ImagePreviewFailure failure = ImagePreviewFailure::unreadable;  // when failed

    static Phase ready(QImage image) { return {Kind::ready, std::move(image)}; }
    static Phase failed(ImagePreviewFailure reason) { return {Kind::failed, {}, reason}; }
    static Phase loading() { return {}; }
  };

  QUrl url;
  Phase phase;
};

}  // namespace nv
