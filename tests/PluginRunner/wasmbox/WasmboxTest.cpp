// SPDX-License-Identifier: GPL-3.0-or-later
// The sandbox's limits: exact fuel, memory and table growth, call depth, the
// value stack, module caps, host memory access, cancelling, deadlines, and
// bytes of any kind going through without a crash.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <random>
#include <thread>

#include "PluginRunner/wasmbox/wasmbox.h"
#include "tests/PluginRunner/support/WasmModuleBuilder.h"
#include "tests/PluginRunner/support/WasmTestModules.h"

namespace {

using nv::testing::runnerSandboxConfig;
using nv::testing::WasmModuleBuilder;
using nv::testing::wasmTestModule;
using wasmbox::Status;
using wasmbox::Value;
using wasmbox::ValueType;
using Bytes = std::vector<std::uint8_t>;

// Runs small WebAssembly modules in the sandbox at a limit and just past it, and checks the
// status, the message and the state left behind. Modules are either read ready-made through
// wasmTestModule() or assembled byte by byte with WasmModuleBuilder. sandbox() turns the bytes
// into an instance; createStatus() serves tests where only the load result matters; inChild()
// wraps runs that could bring the process down. An instance keeps its fuel, memory and globals
// from call to call, so checks that need a known start make a fresh one.
const wasmbox::Signature i32ToI32{{ValueType::i32}, {ValueType::i32}};
const wasmbox::Signature noneToNone{{}, {}};

// Returns null when the module is refused, with the reason in `outcome`. Tests pass the same
// outcome to several calls, so it has to be read before the next one.
std::unique_ptr<wasmbox::Instance> sandbox(const Bytes& bytes, const wasmbox::Config& config, wasmbox::Outcome& outcome,
                                           std::vector<wasmbox::HostFunction> hosts = {}) {
  return wasmbox::Instance::create(bytes.data(), bytes.size(), config, std::move(hosts), outcome);
}

Status createStatus(const Bytes& bytes, const wasmbox::Config& config = runnerSandboxConfig()) {
  wasmbox::Outcome outcome;
  auto instance = sandbox(bytes, config, outcome);
  // An instance has to come back exactly when the outcome is ok, and a refusal has to carry a
  // message. These are EXPECTs because the fatal ASSERT macros only work in functions that return
  // void.
  EXPECT_EQ(instance != nullptr, outcome.ok());
  EXPECT_TRUE(outcome.ok() || !outcome.message.empty()) << wasmbox::statusName(outcome.status);
  return outcome.status;
}

// Runs `body` in a forked child, so that an abort or a corrupted heap shows
// as a failed exit rather than taking the test program down.
template <typename Body>
int inChild(Body body) {
  pid_t child = fork();
  // _exit skips the exit handlers and leaves the output buffers copied from the parent unflushed,
  // so nothing is printed twice. A failed EXPECT in the child would not reach the parent's
  // results, so bodies report by return code, of which only the low 8 bits arrive.
  if (child == 0) _exit(body());
  int status = 0;
  waitpid(child, &status, 0);
  // A child killed by a signal gives 128 plus the signal's number: an abort, signal 6, comes back
  // as 134, which no body here returns.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(WasmboxFuel, IsExactForEverySliceSize) {
  const Bytes module = wasmTestModule("count");
  wasmbox::Outcome outcome;
  auto probe = sandbox(module, runnerSandboxConfig(), outcome);
  ASSERT_TRUE(probe) << outcome.message;
  ASSERT_TRUE(probe->call("count", i32ToI32, {Value::i32(1000)}).ok());
  // The measured cost is the yardstick: a budget of exactly this much must finish, and one unit
  // less must not.
  const std::uint64_t cost = probe->fuelUsed();
  ASSERT_GT(cost, 1000u);

  // How the run is cut into slices must not change the total, even when every slice is one unit.
  for (std::uint32_t slice : {1u, 7u, 100000u}) {
    SCOPED_TRACE(slice);
    auto config = runnerSandboxConfig(cost);
    config.sliceSize = slice;
    auto enough = sandbox(module, config, outcome);
    ASSERT_TRUE(enough);
    auto done = enough->call("count", i32ToI32, {Value::i32(1000)});
    ASSERT_TRUE(done.ok()) << done.message;
    EXPECT_EQ(done.results, std::vector<Value>{Value::i32(1000)});
    EXPECT_EQ(enough->fuelLeft(), 0u);

    config.fuel = cost - 1;
    auto short1 = sandbox(module, config, outcome);
    ASSERT_TRUE(short1);
    EXPECT_EQ(short1->call("count", i32ToI32, {Value::i32(1000)}).status, Status::outOfFuel);
    // The failed call reports the whole budget as used, not the unit it could not pay for.
    EXPECT_EQ(short1->fuelUsed(), cost - 1);
    // Exhausted fuel stays exhausted.
    EXPECT_EQ(short1->call("count", i32ToI32, {Value::i32(0)}).status, Status::outOfFuel);
    EXPECT_EQ(short1->fuelUsed(), cost - 1);
  }
}

TEST(WasmboxFuel, ZeroFuelEndlessLoopAndStartFunctionShareTheBudget) {
  wasmbox::Outcome outcome;
  auto none = sandbox(wasmTestModule("count"), runnerSandboxConfig(0), outcome);
  ASSERT_TRUE(none);
  EXPECT_EQ(none->call("count", i32ToI32, {Value::i32(0)}).status, Status::outOfFuel);
  EXPECT_EQ(none->fuelUsed(), 0u);

  auto endless = sandbox(wasmTestModule("limits"), runnerSandboxConfig(1000000), outcome);
  ASSERT_TRUE(endless);
  EXPECT_EQ(endless->call("spin", noneToNone, {}).status, Status::outOfFuel);
  EXPECT_EQ(endless->fuelUsed(), 1000000u);

  auto started = sandbox(wasmTestModule("start_count"), runnerSandboxConfig(1000000), outcome);
  ASSERT_TRUE(started) << outcome.message;
  const std::uint64_t spentByStart = started->fuelUsed();
  EXPECT_GT(spentByStart, 100u);
  EXPECT_EQ(started->fuelLeft(), 1000000u - spentByStart);
  ASSERT_TRUE(started->call("count", i32ToI32, {Value::i32(100)}).ok());
  EXPECT_GT(started->fuelUsed(), spentByStart + 100);
  EXPECT_EQ(started->fuelLeft() + started->fuelUsed(), 1000000u);
}

TEST(WasmboxLimits, StartFunctionsRunUnderTheLimits) {
  // The start function runs while the instance is being made, so its failure shows as the status
  // of create and no instance comes back.
  EXPECT_EQ(createStatus(wasmTestModule("start_loop"), runnerSandboxConfig(100000)), Status::outOfFuel);
  EXPECT_EQ(createStatus(wasmTestModule("start_trap")), Status::trap);
}

TEST(WasmboxLimits, MemoryAndTableGrowth) {
  // `result` is compared only when the status is ok. For the grow functions it is the size before
  // growing, which is 1 on a fresh instance.
  struct Case {
    const char* function;
    std::uint32_t argument;
    Status status;
    std::int32_t result;
  };
  // Each case on a fresh instance of one page and one table element.
  const Case cases[] = {
      {"grow", 511, Status::ok, 1},           // to 512 pages: the whole 32 MiB
      {"grow", 512, Status::memoryLimit, 0},  // to 513 pages
      {"grow", 0xFFFFFFFF, Status::memoryLimit, 0},
      {"tableGrow", 1023, Status::ok, 1},          // to 1024 elements
      {"tableGrow", 1024, Status::tableLimit, 0},  // to 1025
      {"divide", 0, Status::trap, 0},
      {"load", 65535, Status::trap, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.function) + " " + std::to_string(c.argument));
    wasmbox::Outcome outcome;
    auto instance = sandbox(wasmTestModule("limits"), runnerSandboxConfig(), outcome);
    ASSERT_TRUE(instance) << outcome.message;
    std::vector<Value> args{Value::i32(std::int32_t(c.argument))};
    auto signature = i32ToI32;
    if (std::string(c.function) == "divide") {
      args = {Value::i32(1), Value::i32(0)};
      signature.params = {ValueType::i32, ValueType::i32};
    }
    auto result = instance->call(c.function, signature, args);
    EXPECT_EQ(result.status, c.status) << result.message;
    EXPECT_FALSE(result.message.empty() && !result.ok());
    if (c.status == Status::ok) {
      EXPECT_EQ(result.results, std::vector<Value>{Value::i32(c.result)});
    }
    if (c.status == Status::memoryLimit) {
      EXPECT_NE(result.message.find("refused by limiter"), std::string::npos);
    }
  }

  wasmbox::Outcome outcome;
  auto stepwise = sandbox(wasmTestModule("limits"), runnerSandboxConfig(), outcome);
  ASSERT_TRUE(stepwise);
  EXPECT_EQ(stepwise->call("grow", i32ToI32, {Value::i32(100)}).results[0], Value::i32(1));
  // The limit holds for the sum, not for one call: 1 + 100 is 101 pages, 101 + 411 is the full
  // 512, and a single page more is refused.
  EXPECT_EQ(stepwise->call("grow", i32ToI32, {Value::i32(411)}).results[0], Value::i32(101));
  EXPECT_EQ(stepwise->call("grow", i32ToI32, {Value::i32(1)}).status, Status::memoryLimit);

  // The module's own smaller maximum answers -1, as the module expects.
  auto ownMax = sandbox(wasmTestModule("own_max"), runnerSandboxConfig(), outcome);
  ASSERT_TRUE(ownMax);
  // Here the call itself succeeds and the module gets -1 to deal with, while the sandbox's limit
  // ends the call with memoryLimit. The failed attempt leaves the size at 1, as the next grow
  // shows.
  EXPECT_EQ(ownMax->call("grow", i32ToI32, {Value::i32(10)}).results[0], Value::i32(-1));
  EXPECT_EQ(ownMax->call("grow", i32ToI32, {Value::i32(3)}).results[0], Value::i32(1));
}

TEST(WasmboxLimits, ModuleShapesAndImports) {
  EXPECT_EQ(createStatus(wasmTestModule("big_memory")), Status::memoryLimit);
  // A second memory and a second table meet different limits. caps.memories is 1, so the memory is
  // already too many for the module caps; caps.tables is 100, so the table passes there and is
  // stopped by config.tables, which is 1.
  EXPECT_EQ(createStatus(wasmTestModule("two_memories")), Status::moduleLimit);
  EXPECT_EQ(createStatus(wasmTestModule("big_table")), Status::tableLimit);
  EXPECT_EQ(createStatus(wasmTestModule("two_tables")), Status::tableLimit);
  EXPECT_EQ(createStatus(wasmTestModule("imports")), Status::linkError);

  wasmbox::HostFunction twice{"host", "twice", i32ToI32,
                              [](const std::vector<Value>& args, std::vector<Value>& results, std::string&) {
                                results = {Value::i32(args[0].asI32() * 2)};
                                return true;
                              }};
  wasmbox::Outcome outcome;
  auto linked = sandbox(wasmTestModule("imports"), runnerSandboxConfig(), outcome, {twice});
  ASSERT_TRUE(linked) << outcome.message;
  EXPECT_EQ(linked->call("run", i32ToI32, {Value::i32(21)}).results[0], Value::i32(42));

  auto wrong = twice;
  wrong.signature.results = {ValueType::i64};
  EXPECT_FALSE(sandbox(wasmTestModule("imports"), runnerSandboxConfig(), outcome, {wrong}));
  EXPECT_EQ(outcome.status, Status::linkError);

  auto trapping = twice;
  trapping.callback = [](const std::vector<Value>&, std::vector<Value>&, std::string& trap) {
    trap = "host says no";
    return false;
  };
  auto refused = sandbox(wasmTestModule("imports"), runnerSandboxConfig(), outcome, {trapping});
  ASSERT_TRUE(refused);
  auto result = refused->call("run", i32ToI32, {Value::i32(1)});
  EXPECT_EQ(result.status, Status::trap);
  EXPECT_EQ(result.message, "host says no");
}

TEST(WasmboxLimits, EndlessRecursionTrapsAtTheCallDepth) {
  for (const char* function : {"recurse", "indirect"}) {
    SCOPED_TRACE(function);
    // In a child: a stack the interpreter corrupted would crash it.
    int code = inChild([function] {
      wasmbox::Outcome outcome;
      auto instance = sandbox(wasmTestModule("limits"), runnerSandboxConfig(), outcome);
      if (!instance) return 10;
      auto result = instance->call(function, noneToNone, {});
      if (result.status != Status::trap || result.message != "call stack exhausted") return 11;
      // Each of the 1000 frames ran; the 1001st call trapped.
      if (std::string(function) == "recurse" && instance->global("depth") != Value::i32(1000)) return 13;
      // The instance goes on working after the trap.
      auto again = instance->call("divide", {{ValueType::i32, ValueType::i32}, {ValueType::i32}},
                                  {Value::i32(9), Value::i32(3)});
      return again.ok() && again.results[0] == Value::i32(3) ? 0 : 12;
    });
    EXPECT_EQ(code, 0);
  }
}

TEST(WasmboxLimits, TailCallsRunInConstantStack) {
  wasmbox::Outcome outcome;
  auto instance = sandbox(wasmTestModule("limits"), runnerSandboxConfig(), outcome);
  ASSERT_TRUE(instance);
  // A million calls is a thousand times the call depth of 1000, so a tail call that kept its
  // caller's frame would trap early on.
  auto result = instance->call("tail", i32ToI32, {Value::i32(1000000)});
  ASSERT_TRUE(result.ok()) << result.message;
  EXPECT_EQ(result.results[0], Value::i32(7));
}

TEST(WasmboxLimits, HugeLocalsTrapWithoutBeingAllocated) {
  WasmModuleBuilder builder;
  auto type = builder.type({}, {});
  // One group of 50,000,000 i32 locals, written in seven bytes including the end opcode. The
  // module loads, since the code is tiny; the call needs far more than the 1,000,000 slots of
  // maxValueStackSlots and traps.
  WasmModuleBuilder::Bytes body{0x01};
  WasmModuleBuilder::leb(body, 50000000);
  body.push_back(WasmModuleBuilder::i32);
  body.push_back(0x0b);
  builder.exportFunction("locals", builder.function(type, body));
  wasmbox::Outcome outcome;
  auto instance = sandbox(builder.bytes(), runnerSandboxConfig(), outcome);
  ASSERT_TRUE(instance) << outcome.message;
  auto result = instance->call("locals", noneToNone, {});
  EXPECT_EQ(result.status, Status::trap);
  EXPECT_EQ(result.message, "value stack exhausted");
}

TEST(WasmboxLimits, MalformedBytesAndBadCalls) {
  WasmModuleBuilder simd;
  auto type = simd.type({}, {});
  WasmModuleBuilder::Bytes body{0x00, 0xfd, 0x0c};
  body.insert(body.end(), 16, 0x00);
  body.insert(body.end(), {0x1a, 0x0b});  // v128.const 0, drop
  simd.function(type, body);
  EXPECT_EQ(createStatus(simd.bytes()), Status::malformed);
  EXPECT_EQ(createStatus({0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, 0xde, 0xad, 0xbe, 0xef}), Status::malformed);
  EXPECT_EQ(createStatus({}), Status::malformed);
  // A data count of one with no data section: a memory.init of segment 0
  // would read a segment that does not exist.
  EXPECT_EQ(
      createStatus({0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, 0x05, 0x03, 0x01, 0x00, 0x01, 0x0c, 0x01, 0x01}),
      Status::malformed);

  wasmbox::Outcome outcome;
  auto instance = sandbox(wasmTestModule("count"), runnerSandboxConfig(), outcome);
  ASSERT_TRUE(instance);
  EXPECT_EQ(instance->call("missing", i32ToI32, {Value::i32(1)}).status, Status::badCall);
  EXPECT_EQ(instance->call("count", i32ToI32, {}).status, Status::badCall);
  EXPECT_EQ(instance->call("count", i32ToI32, {Value::i64(1)}).status, Status::badCall);
  // The signature and the arguments agree with each other, but not with the function, so the call
  // is refused. The signature passed in has to be the function's own.
  EXPECT_EQ(instance->call("count", noneToNone, {}).status, Status::badCall);
  EXPECT_TRUE(instance->hasFunction("count", i32ToI32));
  EXPECT_FALSE(instance->hasFunction("count", noneToNone));
}

// Modules with `count` items of one kind, built for the cap boundaries.
Bytes withGlobals(int count, int imported) {
  WasmModuleBuilder b;
  for (int i = 0; i < imported; ++i) b.importGlobal("env", "g" + std::to_string(i));
  // `count` is the total, imports included: withGlobals(1001, 2) defines 999 globals and imports
  // two.
  for (int i = 0; i < count - imported; ++i) b.global(i);
  return b.bytes();
}
Bytes withFunctions(int count, int imported) {
  WasmModuleBuilder b;
  auto type = b.type({}, {});
  for (int i = 0; i < imported; ++i) b.importFunction("env", "f" + std::to_string(i), type);
  // Bodies of 40 bytes keep the average at bodyBytesPerFunction; with smaller ones the module of
  // 10000 functions would be refused for its bodies and say nothing about the function count.
  for (int i = 0; i < count - imported; ++i) b.function(type, WasmModuleBuilder::emptyBody(40));
  return b.bytes();
}
Bytes withSegments(bool elements, int active, int passive) {
  WasmModuleBuilder b;
  auto type = b.type({}, {});
  auto f = b.function(type, WasmModuleBuilder::emptyBody(40));
  // An active segment is copied into a table or memory while the instance is made, so both have to
  // exist here; passive segments wait until an instruction uses them.
  b.table(1);
  b.memory(1);
  for (int i = 0; i < active; ++i) elements ? b.activeElement(0, {f}) : b.activeData(0, {1});
  for (int i = 0; i < passive; ++i) elements ? b.passiveElement({f}) : b.passiveData({1});
  return b.bytes();
}
Bytes withArity(int params, int results) {
  WasmModuleBuilder b;
  b.type(Bytes(params, WasmModuleBuilder::i32), Bytes(results, WasmModuleBuilder::i32));
  return b.bytes();
}
Bytes withBodies(const std::vector<std::size_t>& sizes) {
  WasmModuleBuilder b;
  auto type = b.type({}, {});
  for (auto size : sizes) b.function(type, WasmModuleBuilder::emptyBody(size));
  return b.bytes();
}

TEST(WasmboxCaps, BuiltModulesAtTheBoundaries) {
  std::vector<std::size_t> twentySixBodies(26, 38);
  // 26 times 38 is 988, and 12 more gives 1000 bytes. From that total on, the average per body has
  // to reach 40, and 1000 / 26 is about 38.5, so this module is refused. 25 bodies of 40 bytes
  // just pass; 333 bodies of 3 bytes make 999, below the point where the average matters.
  twentySixBodies[0] += 12;  // 1000 bytes over 26 bodies
  struct Case {
    const char* what;
    Bytes module;
    Status status;
  };
  // Imports count towards the caps: 1001 globals with two imported fail on the cap, though only
  // 999 are defined. With 1000 the cap is met and the missing host import shows instead, so caps
  // are checked before linking. The five passive segments beside 1000 active ones do not count.
  const Case cases[] = {
      {"1000 globals", withGlobals(1000, 0), Status::ok},
      {"1001 globals", withGlobals(1001, 0), Status::moduleLimit},
      {"1001 globals, two imported", withGlobals(1001, 2), Status::moduleLimit},
      {"1000 globals, one imported", withGlobals(1000, 1), Status::linkError},
      {"10000 functions", withFunctions(10000, 0), Status::ok},
      {"10001 functions", withFunctions(10001, 0), Status::moduleLimit},
      {"10001 functions, one imported", withFunctions(10001, 1), Status::moduleLimit},
      {"1000 active elements", withSegments(true, 1000, 5), Status::ok},
      {"1001 active elements", withSegments(true, 1001, 0), Status::moduleLimit},
      {"1000 active data", withSegments(false, 1000, 5), Status::ok},
      {"1001 active data", withSegments(false, 1001, 0), Status::moduleLimit},
      {"32 parameters and results", withArity(32, 32), Status::ok},
      {"33 parameters", withArity(33, 0), Status::moduleLimit},
      {"33 results", withArity(0, 33), Status::moduleLimit},
      {"25 bodies of 40 bytes", withBodies(std::vector<std::size_t>(25, 40)), Status::ok},
      {"1000 bytes over 26 bodies", withBodies(twentySixBodies), Status::moduleLimit},
      {"999 bytes in tiny bodies", withBodies(std::vector<std::size_t>(333, 3)), Status::ok},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(createStatus(c.module), c.status);
  }

  // One imported table and one defined make two. Nothing provides the import, yet the answer is
  // tableLimit, so the count is judged before linking.
  auto tableImport = [] {
    WasmModuleBuilder b;
    b.importTable("env", "t");
    b.table(1);
    return b.bytes();
  }();
  EXPECT_EQ(createStatus(tableImport), Status::tableLimit);
  auto memoryImport = [] {
    WasmModuleBuilder b;
    b.importMemory("env", "m");
    b.memory(1);
    return b.bytes();
  }();
  EXPECT_EQ(createStatus(memoryImport), Status::moduleLimit);
}

TEST(WasmboxMemory, HostAccessStaysInsideTheMemory) {
  wasmbox::Outcome outcome;
  auto instance = sandbox(wasmTestModule("echo_memory"), runnerSandboxConfig(), outcome);
  ASSERT_TRUE(instance);
  ASSERT_EQ(instance->memorySize("memory"), 65536u);
  const Bytes four{1, 2, 3, 4};
  EXPECT_TRUE(instance->writeMemory("memory", 65532, four.data(), 4));
  EXPECT_FALSE(instance->writeMemory("memory", 65533, four.data(), 4));
  // 0xFFFFFFFE + 4 wraps to 2 in 32 bits, and UINT64_MAX - 1 + 4 wraps to 2 in 64 bits. A bounds
  // check on the wrapped sum would accept both.
  EXPECT_FALSE(instance->writeMemory("memory", 0xFFFFFFFEu, four.data(), 4));
  EXPECT_FALSE(instance->writeMemory("memory", UINT64_MAX - 1, four.data(), 4));
  EXPECT_FALSE(instance->writeMemory("other", 0, four.data(), 4));
  // Also shows that the refused write at 65533 left nothing behind: a partial one would have
  // changed these bytes to 1, 1, 2, 3.
  EXPECT_EQ(instance->readMemory("memory", 65532, 4), four);
  EXPECT_FALSE(instance->readMemory("memory", 65533, 4));
  EXPECT_FALSE(instance->readMemory("memory", UINT64_MAX, 2));
  EXPECT_EQ(instance->readMemory("memory")->size(), 65536u);
}

TEST(WasmboxRun, CancelDeadlineAndIndependentThreads) {
  std::atomic<bool> cancel{false};
  auto config = runnerSandboxConfig();
  config.cancelled = [&cancel] { return cancel.load(); };
  config.sliceSize = 10000;
  wasmbox::Outcome outcome;
  auto spinning = sandbox(wasmTestModule("limits"), config, outcome);
  ASSERT_TRUE(spinning);
  std::thread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    cancel = true;
  });
  // The budget of 8,000,000,000 units is finite, so a cancel that was ignored would end as
  // outOfFuel at last, and the status tells the two apart.
  auto cancelled = spinning->call("spin", noneToNone, {});
  const std::uint64_t stepsAtCancel = spinning->fuelUsed();
  canceller.join();
  EXPECT_EQ(cancelled.status, Status::cancelled);
  EXPECT_GT(stepsAtCancel, 0u);

  // The deadline counts from before the module is made: it never ends a run early.
  auto timed = runnerSandboxConfig();
  const auto started = std::chrono::steady_clock::now();
  timed.deadline = started + std::chrono::milliseconds(200);
  auto late = sandbox(wasmTestModule("limits"), timed, outcome);
  ASSERT_TRUE(late);
  EXPECT_EQ(late->call("spin", noneToNone, {}).status, Status::timeout);
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(200));

  std::vector<std::thread> threads;
  std::atomic<int> correct{0};
  for (int t = 0; t < 4; ++t) {
    // Each thread has its own outcome and instance and counts to a different number, so state
    // shared by mistake would show as a wrong result. Threads only add to the counter; the check
    // is made after the join.
    threads.emplace_back([t, &correct] {
      wasmbox::Outcome own;
      auto instance = sandbox(wasmTestModule("count"), runnerSandboxConfig(), own);
      auto result = instance->call("count", i32ToI32, {Value::i32(20000 + t)});
      if (result.ok() && result.results[0] == Value::i32(20000 + t)) ++correct;
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(correct, 4);
}

// Modules whose every instruction is cheap to count but dear to run: each
// loops for ever over one instruction whose work grows with its operands.
// Fuel and the deadline must both see that work, so the run ends near its
// deadline rather than after minutes between two checks.
struct HostileModule {
  const char* name;
  WasmModuleBuilder::Bytes (*build)();
};

WasmModuleBuilder::Bytes loopOver(WasmModuleBuilder& builder, const WasmModuleBuilder::Bytes& step) {
  // 0x00 declares no locals and 0x03 0x40 opens a loop without a result; after the step, 0x0c 0x00
  // branches back to the loop's start, and the two 0x0b close the loop and the function.
  WasmModuleBuilder::Bytes body{0x00, 0x03, 0x40};
  body.insert(body.end(), step.begin(), step.end());
  body.insert(body.end(), {0x0c, 0x00, 0x0b, 0x0b});
  builder.exportFunction("run", builder.function(builder.type({}, {}), body));
  return builder.bytes();
}

// The operands: the destination 0, then `second` (a value or a source) and
// `length` bytes.
WasmModuleBuilder::Bytes fullMemoryOperation(std::uint8_t opcode, const WasmModuleBuilder::Bytes& immediates,
                                             std::int32_t second, std::int32_t length) {
  WasmModuleBuilder builder;
  builder.memory(512, 512);
  WasmModuleBuilder::Bytes step{0x41, 0x00, 0x41};
  // i32.const takes a signed LEB128 number. Written unsigned, 64 would be the single byte 0x40,
  // which reads back as -64.
  WasmModuleBuilder::sleb(step, second);
  step.push_back(0x41);
  WasmModuleBuilder::sleb(step, length);
  step.insert(step.end(), {0xfc, opcode});
  step.insert(step.end(), immediates.begin(), immediates.end());
  return loopOver(builder, step);
}

const HostileModule hostileModules[] = {
    {"a call to a function of 990,000 locals",
     [] {
       WasmModuleBuilder builder;
       WasmModuleBuilder::Bytes locals{0x01};
       // 990,000 stays just under the 1,000,000 value stack slots, so the call does not trap and
       // its locals are set to zero on every turn.
       WasmModuleBuilder::leb(locals, 990000);
       locals.insert(locals.end(), {WasmModuleBuilder::i64, 0x0b});
       const auto callee = builder.function(builder.type({}, {}), locals);
       WasmModuleBuilder::Bytes step{0x10};
       WasmModuleBuilder::leb(step, callee);
       return loopOver(builder, step);
     }},
    {"memory.fill of the whole memory", [] { return fullMemoryOperation(0x0b, {0x00}, 0, 512 * 65536); }},
    // Between the halves: a copy onto itself costs the system nothing.
    {"memory.copy of half the memory",
     [] {
       // Copies the upper 16 MiB to the start: source 256 pages plus length 256 pages ends exactly
       // at page 512.
       return fullMemoryOperation(0x0a, {0x00, 0x00}, 256 * 65536, 256 * 65536);
     }},
};

TEST(WasmboxFuel, DearInstructionsEndAtTheDeadlineAndSpendTheirFuel) {
  for (const auto& hostile : hostileModules) {
    SCOPED_TRACE(hostile.name);
    auto config = runnerSandboxConfig();
    const auto started = std::chrono::steady_clock::now();
    config.deadline = started + std::chrono::milliseconds(200);
    wasmbox::Outcome outcome;
    auto instance = sandbox(hostile.build(), config, outcome);
    ASSERT_TRUE(instance) << outcome.message;
    auto result = instance->call("run", noneToNone, {});
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(result.status, Status::timeout) << result.message;
    // Checked between slices of fuel: a slice is milliseconds, not minutes.
    EXPECT_LT(took, std::chrono::milliseconds(1200));

    // Without a deadline the same work runs out of a budget that plain
    // instructions would take far longer to spend.
    auto budget = runnerSandboxConfig(2000000);
    auto counted = sandbox(hostile.build(), budget, outcome);
    ASSERT_TRUE(counted);
    const auto before = std::chrono::steady_clock::now();
    // Were each instruction charged one unit, the fill loop would spend five units a turn, and
    // 2,000,000 units would pay for 400,000 fills of 32 MiB, about 12 TiB. Ending in time means
    // the charge grows with the bytes touched.
    EXPECT_EQ(counted->call("run", noneToNone, {}).status, Status::outOfFuel);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(1200));
  }
}

TEST(WasmboxMutation, RandomBytesNeverCrash) {
  const std::vector<Bytes> modules{wasmTestModule("limits"), wasmTestModule("start_count"), withSegments(true, 3, 2)};
  // Each seed runs 1000 rounds in a child of its own, so a crash costs one seed only, and the seed
  // in the failure message repeats the same sequence.
  for (unsigned seed = 1; seed <= 16; ++seed) {
    int code = inChild([&modules, seed] {
      std::mt19937 random(seed);
      for (int round = 0; round < 1000; ++round) {
        Bytes bytes = modules[round % modules.size()];
        const int edits = 1 + random() % 4;
        for (int e = 0; e < edits; ++e) bytes[random() % bytes.size()] = std::uint8_t(random());
        wasmbox::Outcome outcome;
        // The small budget ends loops such as spin quickly, whether the module had them or an edit
        // made them.
        auto instance = sandbox(bytes, runnerSandboxConfig(10000), outcome);
        if (!instance) {
          if (outcome.message.empty()) return 3;
          continue;
        }
        for (const char* name :
             {"grow", "size", "tableGrow", "divide", "load", "recurse", "indirect", "tail", "spin", "count"}) {
          // The name may be absent from this module or damaged by an edit, and the types may have
          // changed, so arguments are made from the signature found: zero of each type.
          auto signature = instance->functionSignature(name);
          if (!signature) continue;
          std::vector<Value> args;
          for (auto type : signature->params) args.push_back(Value{type, 0});
          // The status does not matter; a trap or an empty budget is as good as a result, and the
          // next call uses the same instance.
          instance->call(name, *signature, args);
        }
      }
      return 0;
    });
    EXPECT_EQ(code, 0) << "seed " << seed;
  }
}

}  // namespace

namespace {

// The cost of a fuel unit on this build, printed for the README's figure;
// no assertion on time.
TEST(WasmboxFuel, PrintsStepsPerSecond) {
  wasmbox::Outcome outcome;
  auto instance = sandbox(wasmTestModule("count"), runnerSandboxConfig(), outcome);
  ASSERT_TRUE(instance);
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(instance->call("count", i32ToI32, {Value::i32(3000000)}).ok());
  // duration<double> gives seconds with a fraction; 30,000,000 units in 0.5 s would print 60 M
  // units/s.
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::cout << "wasmbox: " << instance->fuelUsed() << " fuel units in " << seconds << " s, "
            << double(instance->fuelUsed()) / seconds / 1e6 << " M units/s" << std::endl;
}

}  // namespace
