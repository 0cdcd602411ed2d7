// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text attribute keys the engine writes into styled text: what the tokens
// find (wiki links, task boxes) and what extensions request of the layout
// (highlight boxes, superscripts).
#include "Platform/text/AttrKey.h"

namespace nv::attr {

// The id of a wiki link, set on the link's text.
inline platform::AttrKey wikiLinkID() {
  static const platform::AttrKey key = platform::AttrKey::named(u"NodeLinkID");
  return key;
}

// Marks the box of a task list item.
inline platform::AttrKey taskCheckbox() {
  static const platform::AttrKey key = platform::AttrKey::named(u"TaskCheckbox");
  return key;
}

// A Color painted as a small rounded box (corner radius 2) behind the run's
// text, line by line. Syntax extensions request it for highlights.
inline platform::AttrKey markdownBlockBackground() {
  static const platform::AttrKey key = platform::AttrKey::named(u"MarkdownBlockBackground");
  return key;
}

// An int; 1 sets the run as a superscript.
inline platform::AttrKey superscript() {
  static const platform::AttrKey key = platform::AttrKey::named(u"Superscript");
  return key;
}

}  // namespace nv::attr
