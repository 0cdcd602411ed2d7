// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Opens a window of the scene named `sceneId`, presenting `value` (empty for
// a scene without a value). The application's scene table provides it.
#include <QString>
#include <any>
#include <functional>

namespace nv::platform {

using OpenWindowAction = std::function<void(const QString& sceneId, const std::any& value)>;

}  // namespace nv::platform
