// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the main area of a workspace window shows: an image preview, a video
// preview (shared with the window) or the editor with the working document.
#include <memory>

#include "Editor/workspace/WorkspaceImagePreview.h"

namespace nv {

class WorkspaceVideoPreview;

struct WorkspaceDisplay {
  enum class Kind { image, video, workingDocument };
  Kind kind = Kind::workingDocument;
  WorkspaceImagePreview image;                   // when image
  std::shared_ptr<WorkspaceVideoPreview> video;  // when video

  static WorkspaceDisplay ofImage(WorkspaceImagePreview preview) { return {Kind::image, std::move(preview), {}}; }
  static WorkspaceDisplay ofVideo(std::shared_ptr<WorkspaceVideoPreview> preview) {
    return {Kind::video, {}, std::move(preview)};
  }
  static WorkspaceDisplay workingDocument() { return {}; }
};

}  // namespace nv
