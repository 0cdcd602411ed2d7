// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/styling/TableHitMap.h"

namespace nv {

// Checks for a null picture first, so callers may pass one and get null.
TableHitMapRef tableHitMap(const platform::PictureRef& picture) {
  return picture ? picture->attached<TableHitMap>() : nullptr;
}

}  // namespace nv
