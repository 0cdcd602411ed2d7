// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What run() hands the task of one admitted plugin command: everything the
// command captured when it started, so the task never reads the editor's
// live state except through its checks.
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "App/plugincontrol/OfficialPlugin.h"
#include "App/plugincontrol/PluginController.h"
#include "Editor/plugins/PluginPackage.h"
#include "Editor/plugins/PluginSnapshot.h"

namespace nv {

class MarkdownSourceTransaction;
class PluginStore;

// Whether the store lists the plugin as it was listed before: same id and
// generation, and enabled.
bool isListedAsBefore(const PluginStore& store, const InstalledPlugin& plugin);

struct PluginController::RunStart {
  // The workspace folder holding the run's document, and that document.
  struct WorkspacePair {
    QUrl root;
    QUrl document;
  };

  std::shared_ptr<Invocation> invocation;
  RunAgain runAgain;
  PluginSnapshot snapshot;
  InstalledPlugin plugin;
  QString displayName;
  std::optional<WorkspacePair> workspace;
  // As the caller gave them: given parameters skip the form.
  std::optional<PluginParameters> parameters;
  std::optional<OfficialPlugin> official;
  PluginPackage package;
  std::function<bool()> canEdit;
  MarkdownEditorProxy* proxy = nullptr;
  std::optional<QString> boundDocumentID;
  std::function<bool()> canRetry;
  Source source;
  std::shared_ptr<MarkdownSourceTransaction> transaction;
};

}  // namespace nv
