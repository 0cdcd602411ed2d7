#pragma once
// The application's plugin controller: the observed list of installed
// plugins and the entry that runs a plugin's command for an editor. This
// form holds the list the plugin store hands it (empty until then) and runs
// nothing yet; its run hook lets callers and tests see the requests.
// Main thread only; one shared instance, made on first use.
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "Editor/plugins/InstalledPlugin.h"
#include "Editor/plugins/PluginHostEvent.h"
#include "Editor/plugins/PluginParameters.h"
#include "Platform/runtime/Observation.h"

namespace nv {

class MarkdownEditorProxy;

class PluginController : public platform::ObservableObject {
 public:
  // Answers the editor's current document text.
  using Source = std::function<QString()>;
  struct RunRequest {
    InstalledPlugin plugin;
    MarkdownEditorProxy* proxy = nullptr;
    Source source;
    // None for menu, shortcut and editor starts.
    std::optional<PluginHostEvent> event;
    std::optional<PluginParameters> parameters;
  };
  using RunHook = std::function<void(const RunRequest&)>;
  // A plugin run that was staging workspace writes and has been asked to
  // stop: whenFinished calls its block on the main thread once the run has
  // ended.
  struct StagedWritesRun {
    std::function<void(std::function<void()> finished)> whenFinished;
  };
  using StagedWritesHook = std::function<std::optional<StagedWritesRun>()>;

  static PluginController& shared();

  PluginController() = default;

  platform::ObservationRegistrar& registrar() { return registrar_; }

  const QList<InstalledPlugin>& installed() const { return installed_.get(); }
  void setInstalled(QList<InstalledPlugin> plugins) { installed_.setIfChanged(std::move(plugins)); }

  void run(const InstalledPlugin& plugin, MarkdownEditorProxy* proxy, Source source,
           std::optional<PluginHostEvent> event = std::nullopt,
           std::optional<PluginParameters> parameters = std::nullopt);
  void setRunHook(RunHook hook) { runHook_ = std::move(hook); }

  // Asks the run that stages workspace writes, if any, to stop, and answers
  // it; none while no run stages writes (always, until runs stage writes,
  // unless the hook answers).
  std::optional<StagedWritesRun> cancelStagedWorkspaceWrites();
  void setStagedWritesHook(StagedWritesHook hook) { stagedWritesHook_ = std::move(hook); }

 private:
  platform::ObservationRegistrar registrar_{this};
  platform::Observed<QList<InstalledPlugin>> installed_{registrar_, QStringLiteral("installed")};
  RunHook runHook_;
  StagedWritesHook stagedWritesHook_;
};

}  // namespace nv
