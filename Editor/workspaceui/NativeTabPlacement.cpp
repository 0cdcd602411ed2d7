// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/workspaceui/NativeTabPlacement.h"

#include <algorithm>

#include "Platform/runtime/MainThread.h"
#include "Platform/window/TabbedWindow.h"
#include "Platform/window/WindowTabGroup.h"

namespace nv::NativeTabPlacement {

using platform::TabbedWindow;
using platform::WindowTabGroup;

// Joins the two windows first and corrects the position afterwards, since joining alone need not
// put `window` right after the anchor. Without a usable anchor it only takes `window` out of a
// shared group.
void apply(TabbedWindow& window, TabbedWindow* anchor, bool asTab) {
  Q_ASSERT(platform::isMainThread());
  if (anchor && anchor != &window && asTab) {
    WindowTabGroup::addTabbedWindow(*anchor, window, WindowTabGroup::Ordering::above);
    WindowTabGroup* group = anchor->tabGroup();
    if (!group) return;
    const qsizetype i = group->windows().indexOf(anchor);
    if (i >= 0) {
      const qsizetype j = group->windows().indexOf(&window);
      // With tabs [anchor, B, window], i is 0 and j is 2, so the window is taken out and put back
      // at 1.
      if (j >= 0 && j != i + 1) {
        group->removeWindow(&window);
        // Removing may have dissolved the group: the anchor's group is asked again.
        if (WindowTabGroup* current = anchor->tabGroup(); current == group) {
          // The index is read again because removing a window left of the anchor shifts it:
          // [window, anchor] becomes [anchor], and the window goes in at 1.
          const qsizetype k = std::max<qsizetype>(0, group->windows().indexOf(anchor));
          group->insertWindow(&window, std::min(k + 1, group->windows().size()));
        } else {
          WindowTabGroup::addTabbedWindow(*anchor, window, WindowTabGroup::Ordering::above);
        }
      }
    }
    if (WindowTabGroup* current = anchor->tabGroup()) current->setSelectedWindow(&window);
    return;
  }
  // A group holding this window alone is left as it is.
  if (WindowTabGroup* group = window.tabGroup(); group && group->windows().size() >= 2) group->removeWindow(&window);
}

}  // namespace nv::NativeTabPlacement
