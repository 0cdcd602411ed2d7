// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Turning a result's workspace writes into a checked batch: each write
// becomes a file of the batch in its order, an attachment that names an
// image the host made takes that image's bytes, and the workspace access
// checks the batch as one set and reads every target (no file is touched).
#include <QByteArray>
#include <QSet>
#include <QString>
#include <map>
#include <stop_token>
#include <vector>

#include "Editor/plugins/PluginWorkspaceAccessWrites.h"

namespace nv {

class PluginWorkspaceWrite;

// "invalid-workspace-writes" for an attachment naming no image of `assets`;
// the access's errors otherwise ("workspace-open-document" for a target in
// `excluding`, the batch limits, the path rules).
PluginWorkspaceAccess::Prepared prepareWorkspaceWrites(const std::vector<PluginWorkspaceWrite>& writes,
                                                       const std::map<QString, QByteArray>& assets,
                                                       const QSet<QString>& excluding,
                                                       const PluginWorkspaceAccess& access, std::stop_token stop = {});

}  // namespace nv
