// SPDX-License-Identifier: GPL-3.0-or-later
// How the pane follows its own life: becoming active or inactive, appearing
// and disappearing, another document or file, new plugins, another theme,
// and changes of the index and of pending reveals. Each evaluation compares
// what it observes with what the previous one saw and reacts in a fixed
// order; the first evaluation reacts to every initial value.
#include <vector>

#include "App/editorwindow/MarkdownEditorPane.h"
#include "App/editorwindow/MermaidBridge.h"
#include "App/find/FindModel.h"
#include "App/look/ThemeLook.h"
#include "App/look/ThemeStore.h"
#include "App/notes/BacklinksModel.h"
#include "App/notes/DocumentIndex.h"
#include "App/notes/EditorReveals.h"
#include "App/notes/OutlineModel.h"
#include "App/notes/WikiCompletionModel.h"
#include "App/plugincontrol/PluginController.h"
#include "App/pluginpanels/PluginEditorContributions.h"
#include "App/pluginpanels/PluginToolHost.h"
#include "Editor/documents/ThemeFile.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/TabbedWindow.h"

namespace nv {

MarkdownEditorPane::PaneObservation MarkdownEditorPane::observe() const {
  PaneObservation now;
  now.isActive = inputs_.isActive;
  now.fileURL = inputs_.fileURL;
  now.documentID = inputs_.documentID;
  now.index = inputs_.index;
  now.installed = plugins_.installed();
  const ThemeFile theme = ThemeStore::shared().theme(settings().theme);
  // A theme without an appearance counts as light.
  now.isDark = colorScheme(theme) == platform::Appearance::dark;
  now.palette = diagramPalette(theme);
  now.indexGeneration = inputs_.index->generation();
  now.indexRefreshing = inputs_.index->isRefreshing();
  return now;
}

void MarkdownEditorPane::react(const PaneObservation& now) {
  const bool first = !seen_;
  const PaneObservation before = seen_.value_or(PaneObservation{});
  seen_ = now;
  EditorSide& ownSide = *inputs_.ownSide;
  const auto changed = [&](auto member) { return first || before.*member != now.*member; };
  const auto changedLater = [&](auto member) { return !first && before.*member != now.*member; };

  if (changed(&PaneObservation::isActive)) activeChanged(now.isActive);
  setEnabled(now.isActive);
  if (changed(&PaneObservation::installed)) {
    *pluginEditor_ =
        PluginEditorContributions::from(std::vector<InstalledPlugin>(now.installed.begin(), now.installed.end()));
    diagrams_->setPluginBlocks(pluginEditor_->blocks);
  }
  if (changed(&PaneObservation::isDark)) diagrams_->setIsDark(now.isDark);
  if (changed(&PaneObservation::palette)) diagrams_->setPalette(now.palette);
  if (changed(&PaneObservation::documentID)) ownSide.outline().setDocumentID(now.documentID);
  if (changedLater(&PaneObservation::documentID)) {
    // Another document in the same pane: nothing of the previous one stays.
    PluginToolHost::shared().close(ownSide.window.data());
    resetScriptRenderer();
    ++ownSide.navigationGeneration;
    inputs_.find->bind([self = QPointer(this)] { return self && self->canEdit(); }, now.isActive);
    // Searched once the editor shows the new document's text: the
    // reactions run before the editor is updated.
    platform::Scheduler::instance().performNextTurn(platform::RunMode::common, [find = QPointer(inputs_.find)] {
      if (find) find->refresh();
    });
    completion_->dismiss();
    installNavigation();
    ownSide.reveals().discard(now.fileURL);
    deliverPendingReveal();
  }
  if (changedLater(&PaneObservation::fileURL)) PluginToolHost::shared().close(ownSide.window.data());
  // Later generations are met at once (watchReveals).
  if (first) deliverPendingReveal();
  if (changed(&PaneObservation::fileURL)) {
    ++ownSide.navigationGeneration;
    ownSide.fileURL = now.fileURL;
    loadBacklinks();
    installNavigation();
    ownSide.reveals().discard(now.fileURL);
    deliverPendingReveal();
  } else if (changedLater(&PaneObservation::indexGeneration) || changedLater(&PaneObservation::index) ||
             (changedLater(&PaneObservation::indexRefreshing) && now.indexRefreshing)) {
    loadBacklinks();
  }
  // What the reactions moved themselves is no change to react to next time.
  seen_->revealsGeneration = ownSide.reveals().generation();
}

void MarkdownEditorPane::activeChanged(bool active) {
  EditorSide& ownSide = *inputs_.ownSide;
  inputs_.find->bind([self = QPointer(this)] { return self && self->canEdit(); }, active);
  ++ownSide.navigationGeneration;
  cancelRevealTask();
  if (active) {
    installNavigation();
    deliverPendingReveal();
    return;
  }
  ownSide.navigate = nullptr;
  ownSide.reveals().clear();
  completion_->dismiss();
  setLinkActive(false);
  setPendingReplacement(std::nullopt);
  PluginToolHost::shared().close(ownSide.window.data());
  resetScriptRenderer();
}

void MarkdownEditorPane::watchReveals() {
  disconnect(revealsWatch_);
  EditorReveals* reveals = &inputs_.ownSide->reveals();
  revealsWatch_ = connect(reveals, &platform::ObservableObject::didChange, this, [this, reveals] {
    if (!seen_ || reveals != &inputs_.ownSide->reveals() || seen_->revealsGeneration == reveals->generation()) return;
    seen_->revealsGeneration = reveals->generation();
    deliverPendingReveal();
  });
}

void MarkdownEditorPane::resetScriptRenderer() { diagrams_->resetScriptRenderer(); }

void MarkdownEditorPane::loadBacklinks() { inputs_.ownSide->backlinks().load(inputs_.fileURL, *inputs_.index); }

void MarkdownEditorPane::appear() {
  appeared_ = true;
  if (auto* window = qobject_cast<platform::TabbedWindow*>(platform::windowOf(this))) {
    closingWindow_ = window;
    connect(window, &platform::TabbedWindow::aboutToClose, this, [this, window] {
      if (appeared_ && closingWindow_ == window) disappear();
    });
  }
  inputs_.find->bind([self = QPointer(this)] { return self && self->canEdit(); }, inputs_.isActive);
  installNavigation();
  deliverPendingReveal();
  publishFocusedValues();
  publishToolbar();
}

void MarkdownEditorPane::disappear() {
  appeared_ = false;
  if (closingWindow_) disconnect(closingWindow_, nullptr, this, nullptr);
  closingWindow_ = nullptr;
  inputs_.find->bind([] { return false; }, false);
  cancelRevealTask();
  resetScriptRenderer();
  inputs_.ownSide->navigate = nullptr;
  withdrawFromWindow();
}

}  // namespace nv
