#pragma once
// Text attribute keys that carry what the tokens find into styled text.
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

}  // namespace nv::attr
