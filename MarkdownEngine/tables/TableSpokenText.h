// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text a table cell is announced with: its characters, each rendered
// formula read as its source.
#include <QString>

#include "Platform/text/AttrKey.h"

namespace nv::platform {
class AttributedString;
}

namespace nv::attr {

// QString: the formula source spoken for a formula's attachment character in a table cell.
inline platform::AttrKey tableSpokenText() {
  static const platform::AttrKey key = platform::AttrKey::named(u"TableSpokenText");
  return key;
}

}  // namespace nv::attr

namespace nv::MarkdownStyler {

// The cell's plain text with every run carrying a string under
// "TableSpokenText" replaced by that string.
QString spokenText(const platform::AttributedString& cell);

}  // namespace nv::MarkdownStyler
