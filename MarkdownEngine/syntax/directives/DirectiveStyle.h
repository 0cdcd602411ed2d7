// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a directive does to its content: a font change and further text
// attributes.
#include <utility>

#include "MarkdownEngine/syntax/directives/DirectiveFontTransform.h"
#include "Platform/text/AttributeDict.h"

namespace nv {

struct DirectiveStyle {
  DirectiveFontTransform font;
  platform::AttributeDict attributes;

  DirectiveStyle(DirectiveFontTransform font, platform::AttributeDict attributes)
      : font(std::move(font)), attributes(std::move(attributes)) {}

  // The style that changes nothing (built once).
  static const DirectiveStyle& inherit();
};

}  // namespace nv
