// SPDX-License-Identifier: GPL-3.0-or-later
#include "PluginRunner/wasmhost/WasmHost.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "PluginRunner/wasmhost/StrictUtf8.h"

namespace wasmhost {

namespace {

// Runs a check module over a text inside a wasmbox instance and reduces each way the run can end
// to one status number, with a report block on success. wasmCheckRun builds a fresh configuration
// and passes it to wasmCheckRunWithConfig, which calls prepare_input for an address, writes the
// text there, calls check for the report's length and report_offset for its place. Sandbox
// outcomes become statuses through wasmCallStatus and wasmErrorStatus. The two atomics below are
// the only mutable state that runs share here.
std::atomic<void* (*)(std::size_t)> reportAllocator{nullptr};
std::atomic<void (*)(const wasmbox::Config&)> configObserver{nullptr};

// Clears output and length as well, so a reused record carries nothing over from an earlier run
// and can be passed to wasmCheckResultFree whatever the status.
WasmCheckResult* finish(WasmCheckResult* result, std::uint32_t status) {
  result->output = nullptr;
  result->length = 0;
  result->status = status;
  return result;
}

const wasmbox::Signature i32ToI32{{wasmbox::ValueType::i32}, {wasmbox::ValueType::i32}};
const wasmbox::Signature noneToI32{{}, {wasmbox::ValueType::i32}};

}  // namespace

void Limits::applyTo(wasmbox::Config& config) const {
  config.memoryBytes = memoryBytes;
  config.tableElements = tableElements;
  config.instances = instances();
  config.tables = tables();
  config.memories = memories();
}

wasmbox::Config wasmCheckConfig(std::function<bool()> cancelled) {
  wasmbox::Config config;
  // Everything else is off: SIMD, threads, exceptions, 64-bit memories,
  // typed function references, GC and every further proposal. Floating
  // point has no switch.
  config.features = {"mutable-globals", "saturating-float-to-int",
                     "sign-extension",  "reference-types",
                     "multi-value",     "bulk-memory",
                     "tail-call",       "multi-memory",
                     "extended-const"};
  config.fuel = runFuel;
  // The deadline is fixed when the configuration is built, so time that passes before the run
  // starts counts against it.
  config.deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                           std::chrono::duration<double>(runSeconds));
  config.cancelled = std::move(cancelled);
  config.callDepth = 1000;
  config.valueStackSlots = 1000;
  config.maxValueStackSlots = 1000000;
  config.caps.globals = 1000;
  config.caps.functions = 10000;
  config.caps.tables = 100;
  config.caps.elementSegments = 1000;
  // The multi-memory feature is on, yet a module may still declare only one memory.
  config.caps.memories = 1;
  config.caps.dataSegments = 1000;
  config.caps.parameters = 32;
  config.caps.results = 32;
  // By the rule in wasmbox.h, 30 functions with 1000 bytes of bodies average about 33 bytes and
  // are refused, while 25 average exactly 40 and pass.
  config.caps.bodyBytes = 1000;
  config.caps.bodyBytesPerFunction = 40;
  Limits().applyTo(config);
  return config;
}

// The default carries the stage of the run: a trap in the start function, during instantiation,
// becomes an invalid module, while the same trap inside an export call becomes an invalid result.
std::uint32_t wasmErrorStatus(const wasmbox::Outcome& outcome, std::uint32_t defaultStatus) {
  switch (outcome.status) {
    case wasmbox::Status::outOfFuel:
    case wasmbox::Status::timeout:
      return wasmCheckTimeout;
    case wasmbox::Status::cancelled:
      return wasmCheckCancelled;
    case wasmbox::Status::memoryLimit:
    case wasmbox::Status::tableLimit:
      return wasmCheckMemoryLimit;
    default:
      return defaultStatus;
  }
}

CallAnswer wasmCallStatus(const wasmbox::Outcome& outcome) {
  CallAnswer answer;
  // A call that went well but answered something other than one i32 takes the else branch too;
  // wasmErrorStatus has no case for ok, so it ends as an invalid result.
  if (outcome.ok() && outcome.results.size() == 1 && outcome.results[0].type == wasmbox::ValueType::i32) {
    answer.succeeded = true;
    answer.value = outcome.results[0].asI32();
    answer.status = wasmCheckSucceeded;
  } else {
    answer.status = wasmErrorStatus(outcome, wasmCheckInvalidResult);
  }
  return answer;
}

// The order of the checks decides the status when several things are wrong: module size, text
// size, module header, then the text's UTF-8. A bad header together with a text that is not UTF-8
// therefore answers invalid module.
WasmCheckResult* wasmCheckRunWithConfig(WasmCheckResult* result, const unsigned char* module, std::size_t moduleLength,
                                        const unsigned char* text, std::size_t textLength,
                                        const wasmbox::Config& config) {
  if (auto observe = configObserver.load()) observe(config);
  if (!module || moduleLength == 0 || moduleLength > maxModuleBytes) return finish(result, wasmCheckInvalidModule);
  if (textLength > maxTextBytes || (!text && textLength)) return finish(result, wasmCheckInvalidInput);
  static const unsigned char magic[4] = {0x00, 0x61, 0x73, 0x6d};
  if (moduleLength < 4 || std::memcmp(module, magic, 4) != 0) return finish(result, wasmCheckInvalidModule);
  if (!isStrictUtf8(text, textLength)) return finish(result, wasmCheckInvalidInput);

  // Compiling, the caps, the limiter and instantiation with no imports (the
  // start function included) are one step of the sandbox.
  wasmbox::Outcome outcome;
  std::unique_ptr<wasmbox::Instance> instance = wasmbox::Instance::create(module, moduleLength, config, {}, outcome);
  if (!instance) return finish(result, wasmErrorStatus(outcome, wasmCheckInvalidModule));

  // Checked before any export is called, because a missing one found by call would be reported as
  // an invalid result instead of an invalid module.
  if (!instance->memorySize("memory") || !instance->hasFunction("prepare_input", i32ToI32) ||
      !instance->hasFunction("check", noneToI32) || !instance->hasFunction("report_offset", noneToI32)) {
    return finish(result, wasmCheckInvalidModule);
  }

  // textLength is at most maxTextBytes here, so the cast to a signed 32-bit value keeps it.
  CallAnswer address =
      wasmCallStatus(instance->call("prepare_input", i32ToI32, {wasmbox::Value::i32(std::int32_t(textLength))}));
  if (!address.succeeded) return finish(result, address.status);
  if (address.value <= 0) return finish(result, wasmCheckInvalidResult);
  if (!instance->writeMemory("memory", std::uint64_t(address.value), text, textLength)) {
    return finish(result, wasmCheckInvalidResult);
  }

  CallAnswer checked = wasmCallStatus(instance->call("check", noneToI32, {}));
  if (!checked.succeeded) return finish(result, checked.status);
  const std::int32_t n = checked.value;
  // check answers the report's length or a negative code. Past these three lines n is between 1
  // and maxReportBytes.
  if (n > maxReportBytes || n == -4) return finish(result, wasmCheckOutputLimit);
  if (n == -1 || n == -2) return finish(result, wasmCheckInvalidInput);
  if (n <= 0) return finish(result, wasmCheckInvalidResult);

  CallAnswer offset = wasmCallStatus(instance->call("report_offset", noneToI32, {}));
  if (!offset.succeeded) return finish(result, offset.status);
  if (offset.value < 0) return finish(result, wasmCheckInvalidResult);
  // The size is read again because the calls may have grown the memory. Both operands are
  // non-negative 32-bit values widened to 64 bits, so the sum cannot wrap: in 65536 bytes, offset
  // 65530 with n = 6 just fits and n = 7 does not.
  const std::uint64_t memoryLength = instance->memorySize("memory").value_or(0);
  if (memoryLength == 0 || std::uint64_t(offset.value) + std::uint64_t(n) > memoryLength) {
    return finish(result, wasmCheckInvalidResult);
  }
  auto report = instance->readMemory("memory", std::uint64_t(offset.value), std::uint64_t(n));
  if (!report || !isStrictUtf8(report->data(), report->size())) return finish(result, wasmCheckInvalidResult);

  // Loaded once, so the test and the call use the same pointer even if another thread replaces it
  // in between.
  auto allocate = reportAllocator.load();
  auto* block = static_cast<unsigned char*>(allocate ? allocate(report->size()) : std::malloc(report->size()));
  // No status is reserved for a failed allocation of the report: it is the
  // memory limit's, never a success without output.
  if (!block) return finish(result, wasmCheckMemoryLimit);
  std::memcpy(block, report->data(), report->size());
  result->output = block;
  result->length = report->size();
  result->status = wasmCheckSucceeded;
  return result;
}

void wasmHostSetAllocatorForTesting(void* (*allocate)(std::size_t)) { reportAllocator = allocate; }

void wasmHostSetConfigObserverForTesting(void (*observe)(const wasmbox::Config&)) { configObserver = observe; }

}  // namespace wasmhost

extern "C" {

WasmCheckResult* wasmCheckRun(WasmCheckResult* result, const unsigned char* module, size_t moduleLength,
                              const unsigned char* text, size_t textLength) {
  return wasmhost::wasmCheckRunWithConfig(result, module, moduleLength, text, textLength, wasmhost::wasmCheckConfig());
}

void wasmCheckResultFree(WasmCheckResult* result) {
  if (!result) return;
  // Pairs with the std::malloc above, so an allocator set for testing must hand out blocks that
  // std::free accepts.
  if (result->output && result->length != 0) std::free(result->output);
  // With both fields cleared, a second call on the same record frees nothing.
  result->output = nullptr;
  result->length = 0;
}

}  // extern "C"
