#include "App/plugincontrol/PluginCommandLine.h"

#include <QCoreApplication>
#include <cstdio>
#include <memory>

#include "Editor/plugins/PluginDeveloperTools.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/runtime/WorkQueue.h"

namespace nv {

namespace {

void printPluginReport(const PluginCLIResponse& response) {
  QByteArray out = response.json;
  out.append('\n');
  std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
  std::fflush(stdout);
}

}  // namespace

void runPluginCommandLine(const QStringList& arguments) {
  Q_ASSERT(platform::isMainThread());
  platform::workqueue::async(platform::workqueue::QualityOfService::userInteractive, [arguments] {
    auto response = std::make_shared<PluginCLIResponse>(PluginDeveloperTools::run(arguments));
    platform::Scheduler::mainAsync([response] {
      printPluginReport(*response);
      QCoreApplication::exit(response->exitCode);
    });
  });
}

}  // namespace nv
