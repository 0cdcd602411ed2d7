// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The WebAssembly sandbox: wabt's interpreter driven one instruction at a
// time by our own step loop, with per-instruction fuel, trapping memory and
// table limits, call-depth and value-stack caps and module caps checked
// before instantiation. No path calls wabt's `Func::Call` or `Thread::Run`
// (start functions included): in wabt 1.0.32 they report a call that
// overflowed the call stack as a success and go on with a broken stack. Only
// wabt's own instantiation evaluates constant expressions, which neither
// call nor loop.
//
// The header holds no wabt type, so it compiles as C++20 while the sandbox
// itself is built as C++17 against wabt's headers.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wasmbox {

enum class Status {
  ok,
  malformed,    // not a module, or one that does not validate
  moduleLimit,  // over a module cap
  linkError,    // an import no host function answers
  trap,
  outOfFuel,
  memoryLimit,
  tableLimit,
  cancelled,
  timeout,
  badCall,  // no such export, or arguments that do not fit it
};

const char* statusName(Status status);

enum class ValueType { i32, i64, f32, f64, funcref, externref };

// A value by its bits: floats as their IEEE bits, references as an opaque
// non-zero number, or 0 for null.
struct Value {
  ValueType type = ValueType::i32;
  std::uint64_t bits = 0;

  static Value i32(std::int32_t v) { return {ValueType::i32, std::uint32_t(v)}; }
  static Value i64(std::int64_t v) { return {ValueType::i64, std::uint64_t(v)}; }
  std::int32_t asI32() const { return std::int32_t(std::uint32_t(bits)); }
  std::int64_t asI64() const { return std::int64_t(bits); }
  bool operator==(const Value& other) const { return type == other.type && bits == other.bits; }
};

struct Signature {
  std::vector<ValueType> params;
  std::vector<ValueType> results;
  bool operator==(const Signature& other) const { return params == other.params && results == other.results; }
};

struct Outcome {
  Status status = Status::ok;
  std::string message;
  std::vector<Value> results;
  bool ok() const { return status == Status::ok; }
};

// What a module may declare. Imports count towards their kinds.
struct ModuleCaps {
  std::uint32_t globals = UINT32_MAX;
  std::uint32_t functions = UINT32_MAX;
  std::uint32_t tables = UINT32_MAX;
  std::uint32_t elementSegments = UINT32_MAX;  // active ones
  std::uint32_t memories = UINT32_MAX;
  std::uint32_t dataSegments = UINT32_MAX;  // active ones
  std::uint32_t parameters = UINT32_MAX;    // per function type
  std::uint32_t results = UINT32_MAX;       // per function type
  // Function bodies totalling at least `bodyBytes` must average at least
  // `bodyBytesPerFunction` bytes each.
  std::uint64_t bodyBytes = UINT64_MAX;
  std::uint32_t bodyBytesPerFunction = 0;
};

struct Config {
  // wabt's feature names ("tail-call", "multi-memory", …); all others off.
  std::vector<std::string> features;
  std::uint64_t fuel = UINT64_MAX;  // instructions (bulk ones by size), shared by every call
  std::uint32_t callDepth = 1000;
  std::uint32_t valueStackSlots = 1000;        // reserved at the start of a call
  std::uint32_t maxValueStackSlots = 1000000;  // over it the call traps
  std::uint64_t memoryBytes = UINT64_MAX;      // per memory
  std::uint32_t tableElements = UINT32_MAX;    // per table
  std::uint32_t instances = 1;
  std::uint32_t tables = UINT32_MAX;
  std::uint32_t memories = UINT32_MAX;
  ModuleCaps caps;
  // Asked between slices, as the deadline is read.
  std::function<bool()> cancelled;
  std::optional<std::chrono::steady_clock::time_point> deadline;
  std::uint32_t sliceSize = 100000;  // fuel between cancel and deadline checks
  // An instruction whose work grows with its operands costs one unit plus
  // one per this many bytes (memory.fill, memory.copy, memory.init, the pages
  // memory.grow adds, the value slots of a function's locals) or one per
  // element (table.fill, table.copy, table.init, table.grow): its fuel
  // follows the time it takes.
  std::uint32_t bytesPerFuel = 64;
};

// A host function a module may import; it answers its results or a trap
// message.
struct HostFunction {
  std::string module;
  std::string name;
  Signature signature;
  std::function<bool(const std::vector<Value>& args, std::vector<Value>& results, std::string& trap)> callback;
};

class Instance {
 public:
  // Reads, checks and instantiates the module and runs its start function.
  // Null with the reason in `outcome` on failure.
  static std::unique_ptr<Instance> create(const std::uint8_t* bytes, std::size_t size, const Config& config,
                                          std::vector<HostFunction> hostFunctions, Outcome& outcome);
  ~Instance();
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  bool hasFunction(std::string_view name, const Signature& signature) const;
  std::optional<Signature> functionSignature(std::string_view name) const;
  Outcome call(std::string_view name, const Signature& signature, const std::vector<Value>& args);
  // An exported global's value.
  std::optional<Value> global(std::string_view name) const;

  // Host access to an exported memory, bounded in 64 bits: a range outside
  // the memory fails without touching it.
  bool writeMemory(std::string_view name, std::uint64_t address, const std::uint8_t* bytes, std::size_t size);
  std::optional<std::vector<std::uint8_t>> readMemory(std::string_view name, std::uint64_t address,
                                                      std::uint64_t size) const;
  std::optional<std::vector<std::uint8_t>> readMemory(std::string_view name) const;
  std::optional<std::uint64_t> memorySize(std::string_view name) const;

  std::uint64_t fuelLeft() const;
  std::uint64_t fuelUsed() const;

  struct Impl;

 private:
  explicit Instance(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> d;
};

}  // namespace wasmbox
