// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in panel's sheet: its dialog with the panel's view under the
// theme's window colours, begun on the run's window, and ended with the panel.
#include <QPointer>

#include "App/appearance/CurrentTheme.h"
#include "App/appearance/ThemedWindow.h"
#include "App/pluginpanels/PluginNativePanel.h"
#include "App/pluginpanels/PluginNativePanelView.h"
#include "App/pluginpanels/PluginPanelSheet.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/WindowSheets.h"

namespace nv {

PluginPanelSheet* PluginNativePanel::sheet() const { return sheet_.data(); }

bool PluginNativePanel::beginSheet() {
  Q_ASSERT(platform::isMainThread());
  platform::SceneWindow* window = presentation_.window;
  if (!window || platform::WindowSheets::attachedSheet(window)) return false;
  auto* sheet = new PluginPanelSheet(presentation_.name);
  auto* theme = new CurrentTheme(nullptr, nullptr, sheet);
  sheet->setContent(new PluginNativePanelView(model_, theme, sheet));
  ThemedWindow::placeOverTopLevel(*sheet);
  const std::weak_ptr<PluginNativePanel> weak = weak_from_this();
  const auto userClosed = [weak] {
    if (const std::shared_ptr<PluginNativePanel> panel = weak.lock()) panel->userClosed();
  };
  sheet->setOnEscape([weak] {
    if (const std::shared_ptr<PluginNativePanel> panel = weak.lock()) panel->handle(Event{Event::Kind::cancel, {}});
  });
  sheet->setOnClose(userClosed);
  sheet_ = sheet;
  // Ended from outside (the window closing): as the user's close.
  if (!platform::WindowSheets::begin(window, sheet, userClosed)) {
    sheet_ = nullptr;
    delete sheet;
    return false;
  }
  return true;
}

void PluginNativePanel::endSheet() {
  if (!sheet_) return;
  platform::WindowSheets::end(sheet_);
  sheet_->hide();
}

void PluginNativePanel::releaseSheet() {
  endSheet();
  // Later: one of its own buttons may still be on the stack.
  if (sheet_) sheet_->deleteLater();
  sheet_ = nullptr;
}

}  // namespace nv
