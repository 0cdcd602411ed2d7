// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/window/WindowDelegate.h"

namespace nv::platform {

// Gives a delegate's default answers, so that a subclass overrides just what it decides: closing
// is allowed and key changes are ignored.
WindowDelegate::WindowDelegate(QObject* parent) : QObject(parent) {}
WindowDelegate::~WindowDelegate() = default;

bool WindowDelegate::windowShouldClose(SceneWindow&) { return true; }
void WindowDelegate::windowDidBecomeKey(SceneWindow&) {}
void WindowDelegate::windowDidResignKey(SceneWindow&) {}

}  // namespace nv::platform
