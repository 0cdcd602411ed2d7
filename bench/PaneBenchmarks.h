// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The editor pane as a document window shows it, over the corpus repeated
// to 10 MB in a 960 × 720 window: single-character keys at a caret in the
// middle of the visible text, each timed from sending the key press to the
// end of the text view's next paint, and to the idle event loop (write-back
// and re-evaluation included). Named "pane/keystroke-to-paint/10MB".

namespace nv::bench {

void registerPaneBenchmarks();

}  // namespace nv::bench
