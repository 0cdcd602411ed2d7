// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Large blocks backed by huge pages where the system allows it.
#include <cstddef>

namespace nv::platform {

// Asks the system to back the whole huge pages inside [data, data + bytes)
// with huge pages, before the range is first touched: the 20 MB of a long
// note's text then cost ten page faults instead of five thousand. Does
// nothing for short ranges or where the system keeps to small pages.
void adviseHugePages(const void* data, std::size_t bytes);

}  // namespace nv::platform
