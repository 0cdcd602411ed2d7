// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Puts a freshly opened workspace window into the tab group of another,
// right after it and selected; or takes it out of any group it was put in.
// Main thread only.
namespace nv::platform {
class TabbedWindow;
}

namespace nv::NativeTabPlacement {

// With an anchor other than `window` and `asTab`, `window` becomes the tab
// right after the anchor and its group's selected window; otherwise it
// shares no group with another window afterwards.
void apply(platform::TabbedWindow& window, platform::TabbedWindow* anchor, bool asTab);

}  // namespace nv::NativeTabPlacement
