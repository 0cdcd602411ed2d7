// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Typing in a long code block: the time the code highlighter takes to answer
// each keystroke in a 3000-unit Python block with highlight.js behind it,
// the exact highlighting running in the background meanwhile. Reported as
// the median and the 99th percentile, "highlight/keystroke/3000".

namespace nv::bench {

void registerCodeHighlightBenchmarks();

}  // namespace nv::bench
