// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Full parse and HTML, ours next to md4c and cmark-gfm on the same texts.
// Named "parse/<who>/<text>" and "html/<who>/<text>".

namespace nv::bench {

void registerParseBenchmarks();

}  // namespace nv::bench
