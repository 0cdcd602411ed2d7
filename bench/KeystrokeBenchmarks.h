// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One typed character in an editor whose coordinator is the text view's
// delegate, over the corpus repeated to 10 MB: the edit hook, the text
// change (parse, stored form, restyle) and the viewport maintenance, timed
// per key and reported as the median and the 99th percentile. Named
// "keystroke/pipeline/10MB".

namespace nv::bench {

void registerKeystrokeBenchmarks();

}  // namespace nv::bench
