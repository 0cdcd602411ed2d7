// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the host is asked to open a followed link.

namespace nv {

enum class MarkdownLinkOpenTarget { currentTab, newTab, newWindow };

}  // namespace nv
