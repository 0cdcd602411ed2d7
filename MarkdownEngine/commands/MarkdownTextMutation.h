// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One edit of the editor's text as the host hears it: the replaced range
// (in the text before the edit) and the text that replaced it.
#include <QString>

#include "Platform/text/Range.h"

namespace nv {

struct MarkdownTextMutation {
  platform::Range range;
  QString replacement;
  friend bool operator==(const MarkdownTextMutation&, const MarkdownTextMutation&) = default;
};

}  // namespace nv
