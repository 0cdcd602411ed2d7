// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Opening the 10 MB text in the editor's view: building the paragraph
// height index and laying out the first window.
namespace nv::bench {

void registerViewportBenchmarks();

}  // namespace nv::bench
