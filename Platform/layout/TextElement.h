// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A paragraph as the layout sees it: its range in the document, terminator
// included, and a snapshot of its attributed text.
#include "Platform/text/AttributedString.h"

namespace nv::platform {

struct TextElement {
  Range elementRange;
  AttributedString attributedString;
  friend bool operator==(const TextElement&, const TextElement&) = default;
};

}  // namespace nv::platform
