// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The keys offered to the host's completion popup while a wiki link or an
// image embed is being typed.

namespace nv {

enum class InlinePreviewKey { moveUp, moveDown, confirm, confirmAndOpen, cancel };

}  // namespace nv
