// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What one plugin run gives after its host requests were answered: the
// validated final result and the images that compress and crop made, by
// request id, kept on the host side for the result's workspace writes.
#include <QByteArray>
#include <QString>
#include <map>

#include "App/plugincontrol/PluginController.h"
#include "Editor/plugins/ValidatedPluginResult.h"

namespace nv {

struct PluginController::Execution {
  ValidatedPluginResult result;
  std::map<QString, QByteArray> assets;
};

}  // namespace nv
