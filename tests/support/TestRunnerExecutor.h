// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A PluginExecutor over the built plugin runner, one runner per run, for
// tests that run real plugin code: a JavaScript payload goes to execute, a
// WebAssembly check to executeMarkdownCheckWasm, with the snapshot's compact
// JSON as input. A runner's code comes back as PluginKitError(code,
// "Restricted runtime failed."); a requested stop cancels the run and
// throws CancellationError. Any thread.

#include <string>

#include "Editor/plugins/PluginExecutor.h"

namespace nv::testing {

class TestRunnerExecutor : public PluginExecutor {
 public:
  explicit TestRunnerExecutor(std::string runnerPath) : runnerPath_(std::move(runnerPath)) {}

  QByteArray execute(const PluginPackage& package, const PluginSnapshot& snapshot, std::stop_token stop) const override;

 private:
  std::string runnerPath_;
};

}  // namespace nv::testing
