// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/app/ToolbarCommands.h"

#include <QCoreApplication>
#include <QPointer>

#include "Platform/window/SceneWindow.h"
#include "Platform/window/WindowEnvironment.h"

namespace nv {

// Offers one View menu item that shows or hides the key window's toolbar. The title is settled
// when build runs, from the toolbar's state at that moment, while the enabled check and the action
// each look the key window up again when they are called. The callback after a switch is what lets
// the owner have the title built anew.
ToolbarCommands::ToolbarCommands(std::function<void()> changed) : changed_(std::move(changed)) {}

void ToolbarCommands::build(platform::CommandItems& items) {
  platform::SceneWindow* key = platform::WindowEnvironment::shared().keyWindow();
  // With no key window the title falls back to "Hide Toolbar", and the predicate below returns
  // false.
  const bool shown = !key || key->isToolbarShown();
  items.add(platform::CommandPlace::viewToolbar,
            platform::CommandItem::action(
                shown ? QCoreApplication::translate("ToolbarCommands", "Hide Toolbar")
                      : QCoreApplication::translate("ToolbarCommands", "Show Toolbar"),
                {}, [] { return platform::WindowEnvironment::shared().keyWindow() != nullptr; },
                [changed = changed_] {
                  platform::SceneWindow* window = platform::WindowEnvironment::shared().keyWindow();
                  // The key window can go away between the menu's check and the action.
                  if (!window) return;
                  window->setToolbarShown(!window->isToolbarShown());
                  if (changed) changed();
                }));
}

}  // namespace nv
