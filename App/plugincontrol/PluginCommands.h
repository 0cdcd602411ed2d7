// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Plugins" menu, a pure view of the shared plugin state: one item per
// enabled plugin (an approved official plugin by its menu title, any other
// by its manifest name, verbatim) with the key equivalent its manifest
// declares unless the editor or another plugin has it; the menu title of
// each official plugin the installation ships while none of its id is
// installed, offering the shipped package; "No Enabled Plugins" when there
// is none of these; a separator; the read-only automations of the focused
// document's workspace; "Cancel Plugin Command" while a command holds the
// gate; "Manage Plugins…". Built afresh at every evaluation from what it
// reads, so a change of the installed plugins, the gate's owner or the
// automation grants rebuilds it. Main thread only.
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "Editor/plugins/PluginContributions.h"
#include "Platform/window/CommandGroup.h"
#include "Platform/window/KeyEquivalent.h"
#include "Platform/window/OpenWindowAction.h"

namespace nv {

class MarkdownCheckController;
class MarkdownEditorProxy;
class OfficialPlugin;
class PluginAutomations;
class PluginCommandGate;
class PluginController;

class PluginCommands : public platform::CommandGroup {
 public:
  // What the focused window publishes for its document.
  struct Document {
    MarkdownEditorProxy* proxy = nullptr;
    // Answers the document's current Markdown text; may be empty.
    std::function<QString()> pluginSource;
  };

  // What the menu reads. The editor window and the workspace windows lie
  // above this layer: the application answers their questions.
  struct Inputs {
    // The focused window's document; none when it publishes none.
    std::function<std::optional<Document>()> document;
    platform::OpenWindowAction openWindow;
    // Whether the front window shows a document that commands may act on.
    std::function<bool()> hasEditableDocument;
    // The workspace root that holds the document of the editor behind the
    // proxy; none for a window outside any workspace.
    std::function<std::optional<QString>(MarkdownEditorProxy&)> workspaceRoot;
    // Null: the shared ones.
    PluginController* plugins = nullptr;
    PluginCommandGate* commands = nullptr;
    PluginAutomations* automations = nullptr;
    // What "Cancel Plugin Command" calls after the controller's cancel;
    // empty: the shared Markdown check's cancel and the automations'
    // cancelActive. Tests record them.
    std::function<void()> cancelMarkdownCheck;
    std::function<void()> cancelAutomation;
    // Whether the installation ships the official plugin's package; empty:
    // whether PluginController::shippedPackage finds it.
    std::function<bool(const OfficialPlugin&)> officialShipped;
  };

  explicit PluginCommands(Inputs inputs);

  void build(platform::CommandItems& items) override;

  // The first character (grapheme) of `key`, upper-cased, with the
  // modifiers; none for an empty key.
  static std::optional<platform::KeyEquivalent> keyEquivalent(
      const QString& key, const std::vector<PluginContributions::Shortcut::Modifier>& modifiers);
  static std::optional<platform::KeyEquivalent> keyEquivalent(const PluginContributions::Shortcut& shortcut);

 private:
  std::optional<Document> document() const;
  bool mayRun() const;
  void cancelAll();

  Inputs inputs_;
};

}  // namespace nv
