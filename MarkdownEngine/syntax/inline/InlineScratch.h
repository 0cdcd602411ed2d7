// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What becomes of the lists an inline parse works in, which each thread
// keeps between parses.
#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "Platform/runtime/HugePages.h"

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

// Grows `list` to room for at least `wanted` entries, by at least double,
// backing a list of megabytes by huge pages. Kept out of line: the lists
// of most texts never grow.
template <typename T>
[[gnu::noinline]] void growScratch(std::vector<T>& list, std::size_t wanted) {
  list.reserve(std::max(wanted, 2 * list.capacity()));
  platform::adviseHugePages(list.data(), list.capacity() * sizeof(T));
}

// Room for `more` entries after those in `list`, growing by at least double
// so that each pass over a text may ask without copying the list each time.
// A list of megabytes (a line of hundreds of thousands of spans or nodes)
// is backed by huge pages: its first touch then costs a fault every 2 MiB
// instead of every 4 KiB.
template <typename T>
inline void reserveMore(std::vector<T>& list, std::size_t more) {
  const std::size_t wanted = list.size() + more;
  if (wanted > list.capacity()) [[unlikely]]
    growScratch(list, wanted);
}

// Appends `value`, the list grown as reserveMore grows it.
template <typename T, typename Value>
inline void append(std::vector<T>& list, Value&& value) {
  if (list.size() == list.capacity()) [[unlikely]]
    growScratch(list, list.size() + 1);
  list.push_back(std::forward<Value>(value));
}

}  // namespace nv::inlinescan
