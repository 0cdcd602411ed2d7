// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Incremental updates: one-character insertions and deletions at random
// positions (fixed seed), each timed on its own, reported as the median and
// the 99th percentile per edit. Named "edit/<insert|delete>/<text>". And
// the memory a parse state holds, "memory/parse-state/10MB".

namespace nv::bench {

void registerEditBenchmarks();
void registerMemoryBenchmark();

}  // namespace nv::bench
