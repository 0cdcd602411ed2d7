// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/view/ReduceMotion.h"

#include <QApplication>

namespace nv::platform::motion {

namespace {

std::optional<bool>& reduceMotionOverride() {
  static std::optional<bool> value;
  return value;
}

}  // namespace

bool shouldReduceMotion() {
  // The condition tests whether an override is set, not its value: an override of false returns
  // false here and does not fall through to Qt's switch.
  if (const std::optional<bool>& forced = reduceMotionOverride()) return *forced;
  return !QApplication::isEffectEnabled(Qt::UI_General);
}

void setReduceMotionOverride(std::optional<bool> reduce) { reduceMotionOverride() = reduce; }

}  // namespace nv::platform::motion
