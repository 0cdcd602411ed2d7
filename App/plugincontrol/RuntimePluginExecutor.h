// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The developer tool's way to run plugin code through a plugin runtime, the
// same confined runner the application uses: the snapshot as compact JSON,
// a foreground run with the runtime's checks and limits, the reply bytes
// unread. A runtime failure comes back as PluginKitError(code, "Restricted
// runtime failed.") under the runtime's code; a stop the tool asked for as
// CancellationError. Called from worker threads while the main thread
// serves its event loop.
#include <QByteArray>
#include <stop_token>

#include "Editor/plugins/PluginExecutor.h"

namespace nv {

class PluginRuntime;

class RuntimePluginExecutor : public PluginExecutor {
 public:
  // `runtime` outlives the executor.
  explicit RuntimePluginExecutor(PluginRuntime& runtime) : runtime_(runtime) {}

  QByteArray execute(const PluginPackage& package, const PluginSnapshot& snapshot, std::stop_token stop) const override;

 private:
  PluginRuntime& runtime_;
};

}  // namespace nv
