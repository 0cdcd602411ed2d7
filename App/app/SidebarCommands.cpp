// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/app/SidebarCommands.h"

#include <QCoreApplication>

#include "App/shell/SidebarToggleFocus.h"
#include "Platform/window/KeyEquivalent.h"

namespace nv {

// Adds the View menu item that shows or hides the sidebar through the toggle published by the
// focused window. The title is fixed when the item is built, reading "Hide Sidebar" if nothing is
// published, while the enabled check and the action each read the focused value afresh.
void SidebarCommands::build(platform::CommandItems& items) {
  const std::optional<SidebarToggle> toggle = platform::FocusedValues::current().value(sidebarToggleKey());
  const bool visible = !toggle || toggle->visible;
  items.add(platform::CommandPlace::viewSidebar,
            platform::CommandItem::action(
                visible ? QCoreApplication::translate("SidebarCommands", "Hide Sidebar")
                        : QCoreApplication::translate("SidebarCommands", "Show Sidebar"),
                platform::keySequence(platform::KeyEquivalent{
                    Qt::Key_S, platform::KeyModifier::command | platform::KeyModifier::control}),
                [] { return platform::FocusedValues::current().value(sidebarToggleKey()).has_value(); },
                [] {
                  // Read once and kept, so the check and the call use the same toggle, whose
                  // function may be empty.
                  const auto current = platform::FocusedValues::current().value(sidebarToggleKey());
                  if (current && current->toggle) current->toggle();
                }));
}

}  // namespace nv
