// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The find field in the 10 MB note: a word typed into it letter by letter,
// each letter a find over the whole note with its matches shown, timed per
// letter once the note's visible text is at hand. Named
// "find/field-letter/10MB", with the median and the longest letter.

namespace nv::bench {

void registerFindBenchmarks();

}  // namespace nv::bench
