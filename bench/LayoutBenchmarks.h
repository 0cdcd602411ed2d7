// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Layout bookkeeping: a keystroke with few and many paragraphs laid out,
// jumps into the 10 MB text, and the layout's memory per UTF-16 unit.
namespace nv::bench {

void registerLayoutBenchmarks();

}  // namespace nv::bench
