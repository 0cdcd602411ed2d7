// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The geometry of a table drawn as a picture, as the table renderer attaches
// it to the picture and to the picture's character ("TableHitMap"). The
// tables define the map; here it is a shared object passed through.
#include <QMetaType>
#include <memory>

#include "Platform/graphics/Picture.h"

namespace nv {

class TableHitMap;
using TableHitMapRef = std::shared_ptr<const TableHitMap>;

// The hit map attached to `picture`; null when it has none, or an attached
// object of another type.
TableHitMapRef tableHitMap(const platform::PictureRef& picture);

}  // namespace nv

Q_DECLARE_METATYPE(nv::TableHitMapRef)
