// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/plugincontrol/PluginCommandLine.h"

#include <QCoreApplication>
#include <cstdio>
#include <memory>

#include "App/plugincontrol/PluginRuntime.h"
#include "App/plugincontrol/RuntimePluginExecutor.h"
#include "Editor/plugins/PluginDeveloperTools.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/runtime/WorkQueue.h"

namespace nv {

namespace {

// Runs a plugin developer command off the main thread and brings its result back there for
// printing and exit. Help is answered at once, without a runtime or a worker. Otherwise the shared
// runtime pointer travels through both closures, so the executor's reference to it stays valid.
void printLine(QByteArray out, FILE* stream = stdout) {
  if (!out.endsWith('\n')) out.append('\n');
  std::fwrite(out.constData(), 1, size_t(out.size()), stream);
  std::fflush(stream);
}

}  // namespace

void runPluginCommandLine(const QStringList& arguments) {
  Q_ASSERT(platform::isMainThread());
  if (const auto help = PluginDeveloperTools::helpText(arguments, QCoreApplication::applicationFilePath())) {
    printLine(help->toUtf8());
    // Queued, because QCoreApplication::exit does nothing before the event loop has started.
    platform::Scheduler::mainAsync([] { QCoreApplication::exit(0); });
    return;
  }
  // The tool's own runtime: nothing else of the application exists in this
  // mode. It lives until the report is out, on the main thread.
  auto runtime = std::make_shared<PluginRuntime>();
  platform::workqueue::async(platform::workqueue::QualityOfService::userInteractive, [arguments, runtime] {
    const RuntimePluginExecutor executor(*runtime);
    auto response = std::make_shared<PluginCLIResponse>(PluginDeveloperTools::run(arguments, &executor));
    platform::Scheduler::mainAsync([response, runtime] {
      // Notes go to standard error so that standard output carries the JSON alone.
      if (!response->notes.isEmpty()) printLine(response->notes, stderr);
      printLine(response->json);
      QCoreApplication::exit(response->exitCode);
    });
  });
}

}  // namespace nv
