// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One replacement of the editor's text: a range of the current text and
// what takes its place (empty to delete, an empty range to insert).
#include <QString>

#include "Platform/text/Range.h"

namespace nv {

struct MarkdownEdit {
  platform::Range range;
  QString replacement;
  friend bool operator==(const MarkdownEdit&, const MarkdownEdit&) = default;
};

}  // namespace nv
