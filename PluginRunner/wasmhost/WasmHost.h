// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The WebAssembly host of the plugin runner: runs the official Markdown check
// module over a document's text on the wasmbox sandbox, under fixed module,
// memory, table, call-depth and fuel limits, and hands back the module's
// UTF-8 report or one of eight statuses. Plain records and functions; each
// run builds and drops its own module and instance, so runs on different
// threads share nothing. A run ends at its deadline (2.0 s on the monotonic
// clock, as a JavaScript run), when its cancel flag is set, or when its fuel
// is out, whichever comes first: bulk instructions pay by the bytes they
// touch, so the fuel also ends a runaway module long before the runner's
// processor-time limit.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "PluginRunner/wasmbox/wasmbox.h"

extern "C" {

// Filled by wasmCheckRun. `output` is a system-allocator block holding the
// report, null unless `status` is 0; the caller frees it with
// wasmCheckResultFree.
struct WasmCheckResult {
  unsigned char* output;
  size_t length;
  uint32_t status;
};

enum : uint32_t {
  wasmCheckSucceeded = 0,
  wasmCheckInvalidModule = 1,  // bad size or header, does not compile or instantiate, lacks an export
  wasmCheckInvalidInput = 2,   // text too long, not UTF-8, or refused by the module
  wasmCheckInvalidResult = 3,  // a trap, a bad address or length, a report that is not UTF-8
  wasmCheckOutputLimit = 4,    // the report is too large
  wasmCheckMemoryLimit = 5,    // a memory or table limit was hit
  wasmCheckTimeout = 6,        // the fuel ran out or the deadline passed
  wasmCheckCancelled = 7,      // the cancel flag was set
};

WasmCheckResult* wasmCheckRun(WasmCheckResult* result, const unsigned char* module, size_t moduleLength,
                              const unsigned char* text, size_t textLength);
// Null is accepted; frees a set output of non-zero length, then clears both.
void wasmCheckResultFree(WasmCheckResult* result);

}  // extern "C"

namespace wasmhost {

inline constexpr std::size_t maxModuleBytes = 1048576;
inline constexpr std::size_t maxTextBytes = 1048576;
inline constexpr std::int32_t maxReportBytes = 262144;
inline constexpr double runSeconds = 2.0;
// About four times what the interpreter runs in `runSeconds` on this
// machine: the deadline ends a runaway module first, the fuel where the
// clock is slow to be read, both far inside the 60 s processor-time limit.
inline constexpr std::uint64_t runFuel = 400000000;

// The store's resource limiter, one value per run: its answers to the
// interpreter's seven questions, turned into the sandbox's limits.
struct Limits {
  std::uint64_t memoryBytes = 33554432;
  std::uint32_t tableElements = 1024;

  bool mayGrowMemory(std::uint64_t desiredBytes) const { return desiredBytes <= memoryBytes; }
  bool mayGrowTable(std::uint64_t desiredElements) const { return desiredElements <= tableElements; }
  // A failed growth needs nothing further.
  bool memoryGrowFailed() const { return true; }
  bool tableGrowFailed() const { return true; }
  std::uint32_t instances() const { return 1; }
  std::uint32_t tables() const { return 1; }
  std::uint32_t memories() const { return 1; }

  void applyTo(wasmbox::Config& config) const;
};

// The configuration every check runs under, its deadline `runSeconds` from
// now and its cancel flag `cancelled` (none when empty).
wasmbox::Config wasmCheckConfig(std::function<bool()> cancelled = {});

// A sandbox failure as a status: out of fuel or past the deadline 6,
// cancelled 7, a memory or table limit 5, anything else `defaultStatus`.
std::uint32_t wasmErrorStatus(const wasmbox::Outcome& outcome, std::uint32_t defaultStatus);

// One export call: its 32-bit result, or the status it ends the run with.
struct CallAnswer {
  bool succeeded = false;
  std::int32_t value = 0;
  std::uint32_t status = wasmCheckInvalidResult;
};
CallAnswer wasmCallStatus(const wasmbox::Outcome& outcome);

// wasmCheckRun with another configuration: the tests run it with small fuel.
WasmCheckResult* wasmCheckRunWithConfig(WasmCheckResult* result, const unsigned char* module, std::size_t moduleLength,
                                        const unsigned char* text, std::size_t textLength,
                                        const wasmbox::Config& config);

// Test seams: the report block's allocator (null restores malloc), and an
// observer of the configuration each run uses (null removes it).
void wasmHostSetAllocatorForTesting(void* (*allocate)(std::size_t));
void wasmHostSetConfigObserverForTesting(void (*observe)(const wasmbox::Config&));

}  // namespace wasmhost
