// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/text/ParagraphStyle.h"

namespace nv::platform {

// Builds the default tab stops counting from 1, so the first sits at 28 and the last at 336.
std::vector<TextTab> ParagraphStyle::defaultTabStops() {
  std::vector<TextTab> stops;
  stops.reserve(12);
  for (int i = 1; i <= 12; ++i) stops.push_back({TextAlignment::left, 28.0 * i});
  return stops;
}

}  // namespace nv::platform
