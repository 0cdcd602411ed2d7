// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The official plugins at their input limit, run as the plugin runner runs
// them, in the thread that calls: the Markdown check's module over 1 MiB of
// the corpus ("plugins/markdown-check/corpus-1MiB", with the fuel it took,
// in all and a byte) and Chinese Typography over a 2,000-item list with code
// spans, 4,000 links in one paragraph and prose filling the 1 MiB input
// ("plugins/chinese-typography/…"). The run deadline is 2 s for each.

namespace nv::bench {

void registerPluginBenchmarks();

}  // namespace nv::bench
