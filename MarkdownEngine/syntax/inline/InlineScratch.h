// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What becomes of the lists an inline parse works in, which each thread
// keeps between parses.
#include <cstddef>
#include <vector>

namespace nv::inlinescan {

// Called once a parse is done with `list`: kept up to 8 MiB, so that the
// next parse of a long paragraph (the editor parses a note again after
// each edit) writes into pages already touched instead of asking the
// system for fresh ones, each cleared first (blocks from 1 MiB on are
// mapped afresh by the application's allocator). Only a line of hundreds
// of thousands of spans, runs or open levels grows a list past a few
// kilobytes; a longer list than the bound is let go, so that one such
// line does not leave a pool thread holding tens of megabytes for the rest
// of the session.
template <typename T>
void settleScratch(std::vector<T>& list) {
  constexpr std::size_t keptBytes = std::size_t(8) << 20;
  if (list.capacity() * sizeof(T) > keptBytes) std::vector<T>().swap(list);
}

}  // namespace nv::inlinescan
