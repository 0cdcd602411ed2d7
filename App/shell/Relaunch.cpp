#include "App/shell/Relaunch.h"

#include "Platform/runtime/MainThread.h"

namespace nv {

void relaunchIfRequested() {
  Q_ASSERT(platform::isMainThread());
  // No settings page asks for a relaunch yet.
}

}  // namespace nv
