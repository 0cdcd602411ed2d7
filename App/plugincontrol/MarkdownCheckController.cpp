#include "App/plugincontrol/MarkdownCheckController.h"

#include <QCoreApplication>

#include "App/plugincontrol/PluginController.h"
#include "Editor/plugins/PluginKitError.h"
#include "Editor/plugins/PluginPackage.h"
#include "Platform/runtime/MainThread.h"

namespace nv {

MarkdownCheckController& MarkdownCheckController::shared() {
  Q_ASSERT(platform::isMainThread());
  static MarkdownCheckController* const controller = new MarkdownCheckController;
  return *controller;
}

void MarkdownCheckController::run(const InstalledPlugin& plugin, MarkdownEditorProxy*, Source) {
  PluginController& plugins = PluginController::shared();
  if (!plugins.approvedOfficialPackage(plugin)) {
    status_ = plugins.message(std::make_exception_ptr(
        PluginKitError(QStringLiteral("unapproved-official-plugin"), QStringLiteral("Not an approved package."))));
    return;
  }
  open_ = plugin;
  status_.clear();
}

void MarkdownCheckController::installedPluginsDidChange() {
  if (!open_) return;
  PluginController& plugins = PluginController::shared();
  for (const InstalledPlugin& plugin : plugins.installed()) {
    if (plugin.manifest.id() == open_->manifest.id() && plugin.generation == open_->generation &&
        plugins.approvedOfficialPackage(plugin))
      return;
  }
  open_.reset();
  status_ = QCoreApplication::translate("MarkdownCheckController",
                                        "Markdown check closed because the installed plugin changed.");
}

void MarkdownCheckController::cancel() { open_.reset(); }

}  // namespace nv
