#include "App/shell/AppUpdates.h"

#include "Platform/runtime/MainThread.h"

namespace nv {

AppUpdates*& AppUpdates::instance() {
  static AppUpdates* made = nullptr;
  return made;
}

AppUpdates& AppUpdates::shared() {
  Q_ASSERT(platform::isMainThread());
  AppUpdates*& made = instance();
  // Lives until the process ends.
  if (!made) made = new AppUpdates;
  return *made;
}

bool AppUpdates::exists() { return instance() != nullptr; }

}  // namespace nv
