// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The first request for the RTF of a copied 20,000-item list: the time a
// paste into another program waits for, with the editor's main thread held.
namespace nv::bench {

void registerRichTextBenchmarks();

}  // namespace nv::bench
