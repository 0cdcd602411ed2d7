// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one way the developer tool runs plugin code: the host's restricted
// runtime, handed in by the host. There is no built-in fallback.
#include <QByteArray>
#include <stop_token>

namespace nv {

class PluginPackage;
struct PluginSnapshot;

class PluginExecutor {
 public:
  virtual ~PluginExecutor() = default;

  // Runs the package's command on the snapshot and returns the plugin's
  // output bytes, unread. Called from any thread. Throws PluginKitError for
  // a runtime failure (its code is the runtime's), CancellationError once
  // `stop` is requested, or anything else for any other failure.
  virtual QByteArray execute(const PluginPackage& package, const PluginSnapshot& snapshot,
                             std::stop_token stop) const = 0;
};

}  // namespace nv
