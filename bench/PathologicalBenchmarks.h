// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Each family of pathological input, parsed as a note is opened, at 10,000
// and at 100,000 repetitions of its piece; pasted HTML of nested quotes
// converted at both sizes too. Named "pathological/<family>", reporting
// both times and their ratio (about 10 when the time is linear).

namespace nv::bench {

void registerPathologicalBenchmarks();

}  // namespace nv::bench
