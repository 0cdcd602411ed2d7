// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/window/FocusedValues.h"

#include "Platform/runtime/MainThread.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/WindowEnvironment.h"

namespace nv::platform {

// Holds one window's published values by name; the header's set and remove templates end in store
// and erase, which signal the change.
FocusedValues::FocusedValues() = default;
FocusedValues::~FocusedValues() = default;

void FocusedValues::store(const QString& name, std::any value) {
  Q_ASSERT(isMainThread());
  values_.insert(name, std::move(value));
  emit changed();
}

void FocusedValues::erase(const QString& name) {
  Q_ASSERT(isMainThread());
  // Erasing an absent name stays silent, while store signals even for an equal value, as std::any
  // cannot be compared.
  if (values_.remove(name)) emit changed();
}

const FocusedValues& FocusedValues::current() {
  static FocusedValues none;
  SceneWindow* key = WindowEnvironment::shared().keyWindow();
  return key ? key->focusedValues() : none;
}

FocusedValuesObserver& FocusedValues::observer() { return WindowEnvironment::shared().focusedValuesObserver(); }

}  // namespace nv::platform
