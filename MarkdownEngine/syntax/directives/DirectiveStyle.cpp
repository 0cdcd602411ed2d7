// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/syntax/directives/DirectiveStyle.h"

namespace nv {

const DirectiveStyle& DirectiveStyle::inherit() {
  // Constructed on the first call and kept until exit, so callers may hold the reference.
  static const DirectiveStyle style(DirectiveFontTransform::inherit(), platform::AttributeDict());
  return style;
}

}  // namespace nv
