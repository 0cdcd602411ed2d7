// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/runtime/HugePages.h"

#include <sys/mman.h>

#include <cstdint>

namespace nv::platform {

void adviseHugePages(const void* data, std::size_t bytes) {
  // The size of a huge page on the machines this runs on (x86-64, and
  // arm64 with 4 KiB pages).
  constexpr std::uintptr_t hugePage = std::uintptr_t(2) << 20;
  if (bytes < 2 * hugePage) return;
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (start + hugePage - 1) & ~(hugePage - 1);
  const std::uintptr_t end = (start + bytes) & ~(hugePage - 1);
  // Advice only: where huge pages are off, the range keeps small ones.
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

}  // namespace nv::platform
