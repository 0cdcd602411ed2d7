// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Makes every paragraph of the editor's layout a MarkdownTextLayoutFragment,
// giving it, in the editor's view, the body font, colour and line metrics
// for the extra line after the last paragraph.
#include "Platform/layout/LayoutManagerDelegate.h"

namespace nv {

class MarkdownLayoutManagerDelegate : public platform::LayoutManagerDelegate {
 public:
  std::unique_ptr<platform::LayoutFragment> makeFragment(const platform::TextElement& element,
                                                         platform::LayoutManager& manager) override;
};

}  // namespace nv
