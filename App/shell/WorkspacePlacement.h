#pragma once
// Where a workspace window opened from another one goes once it registers:
// into the source's tab group right after it, or a window of its own.
#include <QPointer>

namespace nv {

namespace platform {
class SceneWindow;
}

struct Placement {
  QPointer<platform::SceneWindow> source;  // the window the request came from
  bool asTab = false;
};

}  // namespace nv
