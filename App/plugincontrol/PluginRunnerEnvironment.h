// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a runtime finds its plugin runner and what it measures a run with:
// the application's identifier and team (which make the runner's
// requirement), the path the runner must run from, the path that is
// started, the uptime clock of the watchdog and the process inspector. The
// defaults come from the build; tests replace each.
#include <QString>
#include <memory>
#include <optional>

namespace nv {

namespace async {
class Clock;
}
class ProcessInspector;

struct PluginRunnerEnvironment {
  QString identifier;
  std::optional<QString> team;
  // The executable a runner must prove it runs from.
  QString runnerPath;
  // The program started for a run; the runner itself unless a test says otherwise.
  QString spawnPath;
  std::shared_ptr<async::Clock> clock;
  std::shared_ptr<const ProcessInspector> inspector;

  // The build's identifier and team, the runner at
  // <folder of this executable>/../libexec/norvel/norvel-plugin-runner
  // (canonical; empty when it is not there), the uptime clock and /proc.
  static PluginRunnerEnvironment defaults();
  // The runner's path beside the executable in `executableFolder`.
  static QString runnerPathBeside(const QString& executableFolder);
};

// The Landlock ABI this kernel offers the runner, 0 when it has none.
int kernelLandlockABI();

}  // namespace nv
