// SPDX-License-Identifier: GPL-3.0-or-later
// The JavaScript host: one fresh QuickJS runtime per run, a counting
// allocator, a deadline and cancel token polled by the interrupt handler, the
// bootstrap that hardens the global object, and the checked run.
#include "PluginRunner/jshost/JSHost.h"

#include <quickjs.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <utility>

#include "PluginRunner/jshost/JSHostBudget.h"

namespace nv::jshost {

#include "JSHostBootstrap.inc"

// Sizes are tested with `>`, so a source of exactly 262144 bytes still runs. `ioLimit` serves
// twice: for the input before the run and for the result's JSON text after it.
constexpr size_t sourceLimit = 262144;
constexpr size_t ioLimit = 1048576;
constexpr double timeBudgetSeconds = 2.0;
constexpr size_t engineStackBytes = 524288;
// Class ids probed for the promise class; the engine's built-in ones are far fewer.
constexpr JSClassID probedClassIds = 1024;

// Kept per thread, so a test's clock leaves runs on other threads on the monotonic one.
thread_local double (*clockForTesting)() = nullptr;

double nowSeconds() { return clockForTesting ? clockForTesting() : monotonicSeconds(); }

JSHostBudget* budgetOf(JSMallocState* state) { return static_cast<JSHostBudget*>(state->opaque); }

unsigned char* blockOf(void* pointer) { return static_cast<unsigned char*>(pointer) - jsHostBlockHeader; }

// The size the caller asked for, without the header; code that updates the budget adds
// `jsHostBlockHeader` itself. Only pointers made by `payloadOf` may come here, since the bytes
// before them are read as the size.
size_t requestedSize(const void* pointer) {
  uint64_t size;
  std::memcpy(&size, static_cast<const unsigned char*>(pointer) - jsHostBlockHeader, sizeof size);
  return static_cast<size_t>(size);
}

void* payloadOf(void* block, size_t size) {
  const uint64_t stored = size;
  std::memcpy(block, &stored, sizeof stored);
  return static_cast<unsigned char*>(block) + jsHostBlockHeader;
}

// The flag stays set for the whole run. A script that catches the engine's out-of-memory error and
// returns normally therefore still ends as `jsHostOutOfMemory`.
void* refuse(JSHostBudget* budget) {
  budget->allocationFailed = 1;
  return nullptr;
}

void raisePeak(JSHostBudget* budget) {
  if (budget->currentBytes > budget->peakBytes) budget->peakBytes = budget->currentBytes;
}

// Makes a real promise in a throwaway runtime and tries class ids from 1 up: `JS_GetOpaque` gives
// null unless the id matches the object's class, so the first hit is the promise class. The
// runtime uses the engine's default allocator, so no run's budget is charged for it. Returns 0
// when nothing could be found.
JSClassID probePromiseClassId() {
  JSRuntime* runtime = JS_NewRuntime();
  if (!runtime) return 0;
  JSContext* context = JS_NewContext(runtime);
  JSClassID found = 0;
  if (context) {
    JSValue resolvers[2];
    JSValue promise = JS_NewPromiseCapability(context, resolvers);
    if (!JS_IsException(promise)) {
      for (JSClassID id = 1; id < probedClassIds && !found; ++id) {
        if (JS_GetOpaque(promise, id)) found = id;
      }
      // The resolvers hold values only when the capability was made, so they are freed inside this
      // branch.
      JS_FreeValue(context, resolvers[0]);
      JS_FreeValue(context, resolvers[1]);
    }
    JS_FreeValue(context, promise);
    JS_FreeContext(context);
  }
  JS_FreeRuntime(runtime);
  return found;
}

// Drops the pending exception, if any, so nothing of the script's error survives.
void clearException(JSContext* context) { JS_FreeValue(context, JS_GetException(context)); }

constexpr size_t thrownLimit = 1024;

// The line in command.js the backtrace names first, 0 for none.
long thrownLine(const char* stack) {
  static constexpr char file[] = "command.js:";
  const char* found = stack ? std::strstr(stack, file) : nullptr;
  if (!found) return 0;
  long line = 0;
  // `sizeof file - 1` skips the 11 characters of the name and colon: "command.js:12:5" gives 12
  // and stops at the second colon. The bound on `line` ends the loop after nine digits at most,
  // which fits a 32-bit `long`.
  for (const char* digit = found + sizeof file - 1; *digit >= '0' && *digit <= '9' && line < 100000000; ++digit)
    line = line * 10 + (*digit - '0');
  return line;
}

// Takes the pending exception and keeps its text and line in `result`,
// cut to `thrownLimit` bytes at a character; nothing when it cannot be had.
void keepThrown(JSContext* context, JSHostResult* result) {
  // Taking the exception moves it out of the context, so it must be freed here. A thrown `null`
  // counts as nothing to keep.
  JSValue exception = JS_GetException(context);
  const char* text = JS_IsNull(exception) ? nullptr : JS_ToCString(context, exception);
  JS_FreeValue(context, JS_GetException(context));  // a throwing toString leaves one of its own
  long line = 0;
  // Only an object can carry a backtrace; a thrown string or number is kept without a line.
  // Reading `stack` may run a getter of the script, which can throw in its turn, hence the second
  // clearing below.
  if (text && JS_IsObject(exception)) {
    JSValue stack = JS_GetPropertyStr(context, exception, "stack");
    if (const char* trace = JS_IsString(stack) ? JS_ToCString(context, stack) : nullptr) {
      line = thrownLine(trace);
      JS_FreeCString(context, trace);
    }
    JS_FreeValue(context, stack);
    JS_FreeValue(context, JS_GetException(context));
  }
  JS_FreeValue(context, exception);
  if (!text) return;
  size_t length = std::strlen(text);
  // If a three-byte character starts at byte 1023, byte 1024 is a continuation byte, so the length
  // steps back to 1023 and the whole character is dropped.
  if (length > thrownLimit) {
    length = thrownLimit;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  }
  // Added after the cut, so the line number survives a long message and the kept text may pass
  // `thrownLimit` by the length of the suffix.
  char suffix[32] = "";
  if (line > 0) std::snprintf(suffix, sizeof suffix, " (line %ld)", line);
  const size_t suffixLength = std::strlen(suffix);
  // From the system allocator, because the text must outlive the runtime. If this fails, `thrown`
  // stays null and the status is unchanged.
  if (char* kept = static_cast<char*>(std::malloc(length + suffixLength + 1))) {
    std::memcpy(kept, text, length);
    std::memcpy(kept + length, suffix, suffixLength + 1);
    result->thrown = kept;
    result->thrownLength = length + suffixLength;
  }
  JS_FreeCString(context, text);
}

// Evaluates `length` bytes as global code from an engine-allocated,
// NUL-terminated copy; an exception when the copy cannot be had.
JSValue evaluateCopy(JSContext* context, const char* text, size_t length, const char* fileName, bool json) {
  // The engine needs a zero byte after the text, which the caller's buffer need not have. The copy
  // is charged to the run's budget like any other block.
  char* copy = static_cast<char*>(js_malloc(context, length + 1));
  if (!copy) return JS_EXCEPTION;
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  JSValue value = json ? JS_ParseJSON(context, copy, length, fileName)
                       : JS_Eval(context, copy, length, fileName, JS_EVAL_TYPE_GLOBAL);
  js_free(context, copy);
  return value;
}

// Steps 7 to 15 of a run: everything that needs the context. Sets
// `result->status` and the output; every value it made is freed on return.
void runInContext(JSContext* context, JSHostResult* result, const char* source, size_t sourceLength, const char* input,
                  size_t inputLength) {
  // All start as undefined, which needs no freeing, so the loop at the end can free every one of
  // them wherever the steps stopped.
  JSValue bootstrap = JS_UNDEFINED, seal = JS_UNDEFINED, encode = JS_UNDEFINED, snapshot = JS_UNDEFINED;
  JSValue global = JS_UNDEFINED, run = JS_UNDEFINED, returned = JS_UNDEFINED, encoded = JS_UNDEFINED;
  // A `return` inside the lambda skips the remaining steps but not the cleanup after it. The
  // status is still `jsHostScriptThrew` from `jsHostRun` unless a step changes it.
  [&] {
    bootstrap = JS_Eval(context, reinterpret_cast<const char*>(jsHostBootstrap), jsHostBootstrapLength, "bootstrap",
                        JS_EVAL_TYPE_GLOBAL);
    if (JS_IsException(bootstrap)) return;
    // Both functions are fetched before the plugin's source is evaluated, so nothing it does to
    // the globals changes which functions are called here.
    seal = JS_GetPropertyUint32(context, bootstrap, 0);
    encode = JS_GetPropertyUint32(context, bootstrap, 1);
    if (JS_IsException(seal) || JS_IsException(encode)) return;

    snapshot = evaluateCopy(context, input, inputLength, "snapshot", true);
    if (JS_IsException(snapshot)) {
      result->status = jsHostInvalidInput;
      return;
    }
    // Must come before the plugin's source is evaluated. The return value is dropped; the same
    // `snapshot` object is later passed to `run`.
    JSValue sealed = JS_Call(context, seal, JS_UNDEFINED, 1, &snapshot);
    const bool sealFailed = JS_IsException(sealed);
    JS_FreeValue(context, sealed);
    if (sealFailed) return;

    JSValue evaluated = evaluateCopy(context, source, sourceLength, "command.js", false);
    const bool evaluationFailed = JS_IsException(evaluated);
    JS_FreeValue(context, evaluated);
    if (evaluationFailed) return;

    global = JS_GetGlobalObject(context);
    // Looks for a property of the global object: `function run` or `var run` makes one, while a
    // top-level `const run` does not and ends as `jsHostInvalidResult`.
    run = JS_GetPropertyStr(context, global, "run");
    if (!JS_IsFunction(context, run)) {
      result->status = jsHostInvalidResult;
      return;
    }
    returned = JS_Call(context, run, JS_UNDEFINED, 1, &snapshot);
    if (JS_IsException(returned)) return;

    // From here on a failure is blamed on the returned value, not on a throw, so an exception from
    // `encode` leaves no `thrown` text. Success is set only once the output has been copied.
    result->status = jsHostInvalidResult;
    // A promise by its class, whatever its prototype says.
    if (JS_GetOpaque(returned, jsHostPromiseClassId())) return;
    encoded = JS_Call(context, encode, JS_UNDEFINED, 1, &returned);
    if (JS_IsException(encoded) || !JS_IsString(encoded)) return;
    size_t length = 0;
    const char* text = JS_ToCStringLen2(context, &length, encoded, 0);
    if (!text) return;
    if (length > ioLimit) {
      result->status = jsHostOutputTooLarge;
    } else if (char* output = static_cast<char*>(std::malloc(length ? length : 1))) {
      // No zero byte is added; readers must go by `length`.
      std::memcpy(output, text, length);
      result->output = output;
      result->length = length;
      result->status = jsHostSuccess;
    } else {
      result->status = jsHostOutOfMemory;
    }
    JS_FreeCString(context, text);
  }();
  // Must precede `clearException`, which would discard the very exception it reads. Turning that
  // exception into text may run the script's own `toString`, still under the interrupt handler.
  if (result->status == jsHostScriptThrew) keepThrown(context, result);
  clearException(context);
  for (JSValue value : {seal, encode, bootstrap, snapshot, global, run, returned, encoded}) {
    JS_FreeValue(context, value);
  }
}

}  // namespace nv::jshost

struct JSHostCancelToken {
  std::atomic<unsigned char> flag;
};
static_assert(sizeof(JSHostCancelToken) == 1, "the cancel token is one byte");
static_assert(std::atomic<unsigned char>::is_always_lock_free, "the cancel token is read in the interrupt handler");

namespace nv::jshost {

// Relaxed order is enough, as the flag announces no other data.
bool isCancelled(const JSHostCancelToken* token) { return token && token->flag.load(std::memory_order_relaxed) == 1; }

}  // namespace nv::jshost

extern "C" {

JSHostCancelToken* jsHostCancelTokenCreate(void) {
  void* byte = std::malloc(sizeof(JSHostCancelToken));
  if (!byte) return nullptr;
  auto* token = static_cast<JSHostCancelToken*>(byte);
  new (&token->flag) std::atomic<unsigned char>(0);
  return token;
}

// No function here clears the flag again, so a token once set also cancels each later run it is
// passed to.
void jsHostCancelTokenSet(JSHostCancelToken* token) {
  if (token) token->flag.store(1, std::memory_order_relaxed);
}

int jsHostCancelTokenIsSet(const JSHostCancelToken* token) { return nv::jshost::isCancelled(token) ? 1 : 0; }

void jsHostCancelTokenFree(JSHostCancelToken* token) {
  if (!token) return;
  token->flag.~atomic();
  std::free(token);
}

// The header counts against the cap: with nothing allocated, a request of 33554416 bytes fits
// exactly (plus 16 makes 33554432) and one byte more is refused. A refusal changes no count.
void* jsHostMalloc(JSMallocState* state, size_t size) {
  JSHostBudget* budget = nv::jshost::budgetOf(state);
  // The first test bounds `size`, so the sum cannot wrap; the count never passes the cap.
  if (size > jsHostLargestRequest || size + jsHostBlockHeader > jsHostMemoryCap - budget->currentBytes) {
    return nv::jshost::refuse(budget);
  }
  void* block = std::malloc(size + jsHostBlockHeader);
  if (!block) return nv::jshost::refuse(budget);
  budget->currentBytes += size + jsHostBlockHeader;
  nv::jshost::raisePeak(budget);
  state->malloc_count += 1;
  state->malloc_size += size + jsHostBlockHeader;
  return nv::jshost::payloadOf(block, size);
}

void jsHostFree(JSMallocState* state, void* pointer) {
  if (!pointer) return;
  JSHostBudget* budget = nv::jshost::budgetOf(state);
  const size_t cost = nv::jshost::requestedSize(pointer) + jsHostBlockHeader;
  budget->currentBytes -= cost;
  state->malloc_count -= 1;
  state->malloc_size -= cost;
  std::free(nv::jshost::blockOf(pointer));
}

void* jsHostRealloc(JSMallocState* state, void* pointer, size_t size) {
  // Like the engine's own allocator: growing nothing to nothing makes no block
  // (the regular expression compiler frees its empty ranges this way).
  if (!pointer) return size == 0 ? nullptr : jsHostMalloc(state, size);
  if (size == 0) {
    jsHostFree(state, pointer);
    return nullptr;
  }
  JSHostBudget* budget = nv::jshost::budgetOf(state);
  // Only the difference is charged, since the header is already counted: growing from 100 to 300
  // bytes adds 200. Testing `size > old` first keeps the subtraction from wrapping. On refusal the
  // old block stays valid and charged.
  if (size > jsHostLargestRequest) return nv::jshost::refuse(budget);
  const size_t old = nv::jshost::requestedSize(pointer);
  if (size > old && size - old > jsHostMemoryCap - budget->currentBytes) return nv::jshost::refuse(budget);
  void* block = std::realloc(nv::jshost::blockOf(pointer), size + jsHostBlockHeader);
  if (!block) return nv::jshost::refuse(budget);
  if (size >= old) {
    budget->currentBytes += size - old;
    state->malloc_size += size - old;
  } else {
    budget->currentBytes -= old - size;
    state->malloc_size -= old - size;
  }
  nv::jshost::raisePeak(budget);
  // Rewrites the stored size, which `jsHostFree` later subtracts; a stale one would unbalance the
  // count.
  return nv::jshost::payloadOf(block, size);
}

size_t jsHostUsableSize(const void* pointer) { return pointer ? nv::jshost::requestedSize(pointer) : 0; }

// Also called directly by `jsHostRun`, before the context is made and after the script. The final
// line keeps answering non-zero once a stop is recorded.
int jsHostInterrupt(JSRuntime*, void* opaque) {
  auto* budget = static_cast<JSHostBudget*>(opaque);
  if (nv::jshost::isCancelled(budget->token)) {
    budget->interruptStatus = jsHostCancelled;
    return 1;
  }
  if (nv::jshost::nowSeconds() >= budget->deadline) {
    budget->interruptStatus = jsHostTimedOut;
    return 1;
  }
  return budget->interruptStatus != 0;
}

// Changes to the wall clock do not move a deadline measured on this clock, and it is among those
// the system-call filter allows.
double monotonicSeconds(void) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void jsHostSetClockForTesting(double (*clock)(void)) { nv::jshost::clockForTesting = clock; }

uint32_t jsHostPromiseClassId(void) {
  static const JSClassID id = nv::jshost::probePromiseClassId();
  return id;
}

// Overwrites `*result` without freeing it, so output of an earlier run must be released with
// `jsHostResultFree` first.
JSHostResult* jsHostRun(JSHostResult* result, const char* source, size_t sourceLength, const char* input,
                        size_t inputLength, const JSHostCancelToken* token) {
  *result = JSHostResult{};
  result->status = jsHostScriptThrew;
  if (sourceLength > nv::jshost::sourceLimit) {
    result->status = jsHostSourceTooLarge;
    return result;
  }
  if (inputLength > nv::jshost::ioLimit) {
    result->status = jsHostInputTooLarge;
    return result;
  }
  if (!source || !input) {
    result->status = jsHostInvalidInput;
    return result;
  }

  // The engine keeps the address of this local until `JS_FreeRuntime` returns, and freeing the
  // runtime still updates it.
  JSHostBudget budget{};
  budget.token = token;
  // Set before the runtime exists, so the bootstrap, parsing and encoding share the two seconds
  // with the plugin.
  budget.deadline = nv::jshost::nowSeconds() + nv::jshost::timeBudgetSeconds;
  const JSMallocFunctions allocator{jsHostMalloc, jsHostFree, jsHostRealloc, jsHostUsableSize};
  // The engine's stack limit counts from here, on the caller's thread.
  if (JSRuntime* runtime = JS_NewRuntime2(&allocator, &budget)) {
    JS_SetMemoryLimit(runtime, jsHostMemoryCap);
    JS_SetMaxStackSize(runtime, nv::jshost::engineStackBytes);
    JS_SetInterruptHandler(runtime, jsHostInterrupt, &budget);
    // A token set before the run: no context is made.
    JSContext* context = jsHostInterrupt(runtime, &budget) ? nullptr : JS_NewContext(runtime);
    if (context) nv::jshost::runInContext(context, result, source, sourceLength, input, inputLength);
    // A stop that came after the script's last poll is recorded too.
    jsHostInterrupt(runtime, &budget);
    // A stop reaches the script as an exception, so the recorded reason replaces whatever status
    // `runInContext` left, and goes before a refused allocation.
    if (budget.interruptStatus != 0) {
      result->status = budget.interruptStatus;
    } else if (budget.allocationFailed) {
      result->status = jsHostOutOfMemory;
    }
    if (context) JS_FreeContext(context);
    JS_FreeRuntime(runtime);
  } else {
    result->status = jsHostOutOfMemory;
  }
  // Looks once more after teardown, which takes time too. The deadline is tested last and so
  // decides when both apply.
  if (nv::jshost::isCancelled(token)) result->status = jsHostCancelled;
  if (nv::jshost::nowSeconds() >= budget.deadline) result->status = jsHostTimedOut;
  result->peakBytes = budget.peakBytes;
  result->residualBytes = budget.currentBytes;
  if (result->status != jsHostSuccess) {
    // A run may have succeeded and been stopped afterwards, so its output is released here. The
    // thrown text is set aside first and given back only for `jsHostScriptThrew`.
    char* thrown = std::exchange(result->thrown, nullptr);
    const size_t thrownLength = std::exchange(result->thrownLength, 0);
    jsHostResultFree(result);
    if (result->status == jsHostScriptThrew) {
      result->thrown = thrown;
      result->thrownLength = thrownLength;
    } else {
      std::free(thrown);
    }
  }
  return result;
}

// Pointers are nulled, so a second call does nothing. `status` and the byte counts are left alone;
// `jsHostRun` reads the status right after calling this.
void jsHostResultFree(JSHostResult* result) {
  std::free(result->output);
  result->output = nullptr;
  result->length = 0;
  std::free(result->thrown);
  result->thrown = nullptr;
  result->thrownLength = 0;
}
}
