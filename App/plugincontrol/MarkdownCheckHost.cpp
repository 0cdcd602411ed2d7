#include "App/plugincontrol/MarkdownCheckHost.h"

#include <QApplication>
#include <QDialog>

#include "App/plugincontrol/PluginCommandGate.h"
#include "App/plugincontrol/PluginController.h"
#include "App/plugincontrol/PluginRuntime.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/WindowFrame.h"

namespace nv {

namespace {

struct CheckLookups {
  MarkdownCheckHost::EditableLookup hasEditableDocument = nullptr;
  MarkdownCheckHost::SessionLookup session = nullptr;
};

CheckLookups& checkLookups() {
  static CheckLookups lookups;
  return lookups;
}

// replaced by WindowSheets::attachedSheet
// A shown window-modal dialog on the window's frame.
QDialog* shownSheet(platform::SceneWindow* window) {
  platform::WindowFrame* frame = window ? window->frame() : nullptr;
  if (!frame) return nullptr;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<QDialog*>(widget);
    if (!dialog || !dialog->isVisible() || dialog->windowModality() != Qt::WindowModal) continue;
    for (QWidget* parent = dialog->parentWidget(); parent; parent = parent->parentWidget()) {
      if (parent == frame || parent == window) return dialog;
    }
  }
  return nullptr;
}

}  // namespace

void MarkdownCheckHost::installLookups(EditableLookup hasEditableDocument, SessionLookup session) {
  Q_ASSERT(platform::isMainThread());
  checkLookups() = {hasEditableDocument, session};
}

MarkdownCheckHost MarkdownCheckHost::application() {
  MarkdownCheckHost host;
  host.gate = []() -> PluginCommandGate& { return PluginCommandGate::shared(); };
  host.runtime = []() -> PluginRuntime& { return PluginRuntime::shared(); };
  host.approvedOfficialPackage = [](const InstalledPlugin& plugin) {
    return PluginController::shared().approvedOfficialPackage(plugin);
  };
  host.hasEditableDocument = [] {
    const EditableLookup lookup = checkLookups().hasEditableDocument;
    return lookup ? lookup() : true;
  };
  host.session = [](const platform::SceneWindow* window) -> WorkspaceSession* {
    const SessionLookup lookup = checkLookups().session;
    return lookup ? lookup(window) : nullptr;
  };
  host.keyWindow = [] { return platform::WindowEnvironment::shared().currentKeyWindowChange(); };
  host.attachedSheet = &shownSheet;
  return host;
}

}  // namespace nv
