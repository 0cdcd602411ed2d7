// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A script plugin's package folder written for a test: `manifest` is the
// whole manifest.json and `script` the command.js.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QUrl>

#include "Editor/plugins/PluginPackage.h"

namespace nv::testing {

inline PluginPackage writeScriptPackage(const QString& folder, const QByteArray& manifest, const QByteArray& script) {
  QDir().mkpath(folder);
  for (const auto& [name, bytes] :
       {std::pair{QStringLiteral("/manifest.json"), manifest}, std::pair{QStringLiteral("/command.js"), script}}) {
    QFile file(folder + name);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
  }
  return PluginPackage::load(QUrl::fromLocalFile(folder));
}

}  // namespace nv::testing
