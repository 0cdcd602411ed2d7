// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Hooks a layout manager's owner installs: the fragment factory and the
// filter that hides paragraphs. Both default to doing nothing special.
#include <memory>

#include "Platform/layout/LayoutFragment.h"
#include "Platform/layout/TextElement.h"

namespace nv::platform {

class LayoutManager;

class LayoutManagerDelegate {
 public:
  virtual ~LayoutManagerDelegate() = default;
  // The fragment for a paragraph; null makes a plain LayoutFragment.
  virtual std::unique_ptr<LayoutFragment> makeFragment(const TextElement& /*element*/, LayoutManager& /*manager*/) {
    return nullptr;
  }
};

class ElementFilter {
 public:
  virtual ~ElementFilter() = default;
  // False hides the paragraph: no fragment, no segment, skipped everywhere.
  virtual bool shouldEnumerate(const TextElement& /*element*/) { return true; }
};

}  // namespace nv::platform
