// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/runtime/FreePages.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace nv::platform::memory {

// Asks glibc to trim its heaps, and does nothing with other C libraries.
void returnFreePages() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace nv::platform::memory
