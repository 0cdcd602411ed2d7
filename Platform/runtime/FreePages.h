// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Hands the free memory the allocator keeps back to the system.

namespace nv::platform::memory {

// Returns the free pages of every heap of the process to the system (glibc's
// `malloc_trim`): memory freed by a burst of work, such as the buffers of a
// large text's edits, stops counting as resident. Takes a few milliseconds
// with large heaps; call it off the main thread once the burst has settled.
void returnFreePages();

}  // namespace nv::platform::memory
