#pragma once
// The host's restricted runtime for tests that run real plugin code: the
// built plugin runner, started once per run.
#include "tests/support/TestRunnerExecutor.h"

namespace nv::testing {

inline const PluginExecutor* restrictedRuntime() {
  static const TestRunnerExecutor runtime(NORVEL_PLUGIN_RUNNER);
  return &runtime;
}

}  // namespace nv::testing
