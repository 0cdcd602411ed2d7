// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Typing into a shown text view holding the 10 MB text, with continuous
// spell checking off and on (en_US): words of six letters typed at random
// places. Each typed character is timed on the main thread, the keystroke
// and the turn of the event loop after it, reported as median and 99th
// percentile; named "edit/type/spelling-<off|on>/10MB". And
// "spelling/visible/10MB": the time from switching checking on until the
// shown text is checked in the background (the pause before that check
// included).

namespace nv::bench {

void registerSpellingBenchmarks();

}  // namespace nv::bench
