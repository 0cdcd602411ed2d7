// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The JavaScript host's internals that its tests reach: the budget of one
// run, the counting allocator and the interrupt handler given to the engine,
// the clocks and the engine's promise class.

#include <cstddef>
#include <cstdint>

#include "PluginRunner/jshost/JSHost.h"

typedef struct JSMallocState JSMallocState;
typedef struct JSRuntime JSRuntime;

// Every block carries a 16-byte header whose first 8 bytes hold the requested
// size; all live blocks, headers included, stay within 32 MiB.
inline constexpr size_t jsHostBlockHeader = 16;
inline constexpr size_t jsHostMemoryCap = 33554432;
inline constexpr size_t jsHostLargestRequest = jsHostMemoryCap - jsHostBlockHeader;

extern "C" {

// The state of one run, handed to the allocator and the interrupt handler.
struct JSHostBudget {
  const JSHostCancelToken* token;
  double deadline;           // seconds on the monotonic clock
  int32_t interruptStatus;   // 0, jsHostTimedOut or jsHostCancelled
  int32_t allocationFailed;  // 0 or 1; never reset during a run
  size_t currentBytes;
  size_t peakBytes;
};

void* jsHostMalloc(JSMallocState* state, size_t size);
void jsHostFree(JSMallocState* state, void* pointer);
void* jsHostRealloc(JSMallocState* state, void* pointer, size_t size);
size_t jsHostUsableSize(const void* pointer);

// Non-zero when the engine must abort: the token, then the deadline, then a
// stop already recorded.
int jsHostInterrupt(JSRuntime* runtime, void* budget);

double monotonicSeconds(void);
// Replaces the clock the host reads on the calling thread; null restores it.
void jsHostSetClockForTesting(double (*clock)(void));

// The engine's class id of promises, found once per process.
uint32_t jsHostPromiseClassId(void);
}
