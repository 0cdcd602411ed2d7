// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The whole of a plugin's network request as the approval shows it: the
// address, the headers sorted by name, and the body, each section after an
// empty line. Nothing is shortened. Fixed texts are localised; what the
// plugin supplied is given literally.
#include <QString>

#include "Editor/plugins/PluginNetworkAccess.h"

namespace nv {

QString pluginNetworkRequestText(const PluginNetworkAccess::Approval& approval);

}  // namespace nv
