// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The host's restricted runtime for tests that run real plugin code: the
// application's executor over a plugin runtime of its own, which starts the
// runner built beside the test program for each run, as the application
// finds it; none when that runner is not built. It is called from worker
// threads while the main thread serves the event loop.
#include "App/plugincontrol/PluginRunnerEnvironment.h"
#include "App/plugincontrol/PluginRuntime.h"
#include "App/plugincontrol/RuntimePluginExecutor.h"

namespace nv::testing {

inline const PluginExecutor* restrictedRuntime() {
  if (PluginRunnerEnvironment::defaults().runnerPath.isEmpty()) return nullptr;
  static PluginRuntime runtime;
  static const RuntimePluginExecutor executor(runtime);
  return &executor;
}

}  // namespace nv::testing
