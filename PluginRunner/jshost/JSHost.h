// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The JavaScript host of the plugin runner: runs one plugin command in a fresh
// QuickJS runtime under hard limits of memory, native stack, time and a cancel
// token, and answers with compact JSON text or one status number. Plain
// functions over plain records; nothing survives a run but its output.

#include <cstddef>
#include <cstdint>

extern "C" {

// The outcome of a run; only 0 carries output.
enum JSHostStatus : int32_t {
  jsHostSuccess = 0,
  jsHostInputTooLarge = 1,   // the input is over 1048576 bytes
  jsHostSourceTooLarge = 2,  // the source is over 262144 bytes
  jsHostInvalidInput = 3,    // a null source or input, or the input is not JSON
  jsHostScriptThrew = 4,     // the plugin's JavaScript threw
  jsHostInvalidResult = 5,   // no callable `run`, a promise, or a result that is not plain JSON data
  jsHostOutputTooLarge = 6,  // the result's JSON text is over 1048576 bytes
  jsHostOutOfMemory = 7,     // the allocator refused a block, or no runtime could be made
  jsHostTimedOut = 8,        // the 2-second budget ran out
  jsHostCancelled = 9,       // cancelled through the token
};

// What jsHostRun fills in. `output` comes from the system allocator and is
// freed with jsHostResultFree; it is null and `length` 0 unless `status` is 0.
struct JSHostResult {
  int32_t status;
  char* output;
  size_t length;
  size_t peakBytes;      // the most the run's allocator held at once, headers included
  size_t residualBytes;  // what it still held after the runtime was freed; 0 in a sound run
  // Status 4 only: what was thrown, as text, and its line in command.js
  // ("TypeError: x is undefined (line 3)"), for the plugin's author; null
  // when it could not be had. System allocator, freed with jsHostResultFree.
  char* thrown;
  size_t thrownLength;
};

// A one-byte cancel flag that another thread may set at any time. Its owner
// frees it, and only after the run that reads it has returned.
struct JSHostCancelToken;

JSHostCancelToken* jsHostCancelTokenCreate(void);            // null when no memory
void jsHostCancelTokenSet(JSHostCancelToken* token);         // a null token is ignored
int jsHostCancelTokenIsSet(const JSHostCancelToken* token);  // 0 for a null token
void jsHostCancelTokenFree(JSHostCancelToken* token);

// Runs `source` (UTF-8, need not be terminated) with `input` (JSON text) as
// the snapshot; `token` may be null. The engine measures its stack limit from
// the caller's stack, which must leave well over 512 KiB.
JSHostResult* jsHostRun(JSHostResult* result, const char* source, size_t sourceLength, const char* input,
                        size_t inputLength, const JSHostCancelToken* token);

void jsHostResultFree(JSHostResult* result);
}
