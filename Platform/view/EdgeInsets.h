// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Distances inward from the edges of a rectangle, in points.
#include <QtGlobal>

namespace nv::platform {

struct EdgeInsets {
  qreal top = 0;
  qreal left = 0;
  qreal bottom = 0;
  qreal right = 0;

  friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

}  // namespace nv::platform
