#pragma once
// Text attribute keys that styling writes and the layout draws.
#include "Platform/text/AttrKey.h"

namespace nv::attr {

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
