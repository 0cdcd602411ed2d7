// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/plugincontrol/PluginRunnerEnvironment.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <QFileInfo>

#include "App/plugincontrol/ProcessInspector.h"
#include "App/plugincontrol/RunnerCodeRequirement.h"
#include "Platform/async/Clock.h"

#ifndef NORVEL_APP_IDENTIFIER
// Builds the default surroundings of a plugin run from compile-time values and the place of this
// executable, and reads the kernel's Landlock version. defaults resolves the executable first,
// since the runner's path is derived from its folder.
#define NORVEL_APP_IDENTIFIER ""
#endif

namespace nv {

int kernelLandlockABI() {
  constexpr unsigned createRulesetVersion = 1u << 0;
  // With the version flag the call creates no ruleset and returns the ABI number, which is why it
  // takes a null attribute and size 0. A failure gives -1, reported as 0.
  const long abi = syscall(SYS_landlock_create_ruleset, nullptr, 0, createRulesetVersion);
  return abi > 0 ? int(abi) : 0;
}

QString PluginRunnerEnvironment::runnerPathBeside(const QString& executableFolder) {
  // The canonical form resolves ".." and symbolic links: /opt/app/bin gives
  // /opt/app/libexec/norvel/norvel-plugin-runner.
  return QFileInfo(executableFolder + QStringLiteral("/../libexec/norvel/norvel-plugin-runner")).canonicalFilePath();
}

PluginRunnerEnvironment PluginRunnerEnvironment::defaults() {
  PluginRunnerEnvironment environment;
  environment.identifier = QStringLiteral(NORVEL_APP_IDENTIFIER);
  environment.team = ownTeamIdentifier();
  // /proc/self/exe names this executable with or without a QCoreApplication.
  const QString executable = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
  environment.runnerPath = runnerPathBeside(QFileInfo(executable).path());
  environment.spawnPath = environment.runnerPath;
  environment.clock = std::make_shared<async::UptimeClock>();
  // The system inspector lives as long as the process.
  environment.inspector = std::shared_ptr<const ProcessInspector>(std::shared_ptr<void>(), &ProcessInspector::system());
  return environment;
}

}  // namespace nv
