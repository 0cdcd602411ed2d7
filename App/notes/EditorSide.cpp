// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/notes/EditorSide.h"

#include "App/notes/BacklinksModel.h"
#include "App/notes/EditorReveals.h"
#include "App/notes/OutlineModel.h"
#include "MarkdownEngine/coordinator/MarkdownEditorProxy.h"
#include "Platform/window/SceneWindow.h"

namespace nv {

// Creates the outline, backlinks, proxy and reveals that a side keeps for its whole life; the
// pointers are const, so the references it hands out stay valid as long as it does.
EditorSide::EditorSide()
    : outline_(std::make_unique<OutlineModel>()),
      backlinks_(std::make_unique<BacklinksModel>()),
      proxy_(std::make_shared<MarkdownEditorProxy>()),
      reveals_(std::make_unique<EditorReveals>()) {}

// Defined here because the unique_ptrs need the complete types to delete, and the header only
// forward-declares them.
EditorSide::~EditorSide() = default;

}  // namespace nv
