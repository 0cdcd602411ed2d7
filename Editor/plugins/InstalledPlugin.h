// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One plugin as the plugin store lists it: the manifest read back from its
// installed files, the content hash of those files, where the package came
// from, whether it may run, and a generation that changes with every install
// and every change of `enabled`.
#include <QString>
#include <QUrl>
#include <QUuid>

#include "Editor/plugins/PluginManifest.h"

namespace nv {

struct InstalledPlugin {
  PluginManifest manifest;
  QUuid generation{};
  bool enabled = true;
  QString contentHash{};
  QUrl source{};

  friend bool operator==(const InstalledPlugin&, const InstalledPlugin&) = default;
};

}  // namespace nv
