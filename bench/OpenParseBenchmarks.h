// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What opening a long note parses before its text shows: the background
// pre-parse (blocks and tokens), the filing of its tokens by kind and the
// word count beside it.
// Named "open/<step>/10MB".

namespace nv::bench {

void registerOpenParseBenchmarks();

}  // namespace nv::bench
