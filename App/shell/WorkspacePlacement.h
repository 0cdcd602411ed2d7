// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a workspace window opened from another one goes once it registers:
// into the source's tab group right after it, or a window of its own; and
// the place to show in its document.
#include <QPointer>
#include <optional>

#include "App/notes/EditorReveal.h"

namespace nv {

namespace platform {
class SceneWindow;
}

struct Placement {
  QPointer<platform::SceneWindow> source;  // the window the request came from
  bool asTab = false;
  std::optional<EditorReveal> reveal;  // what to show once the document is open
};

}  // namespace nv
