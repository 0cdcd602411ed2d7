// SPDX-License-Identifier: GPL-3.0-or-later
// The Markdown check's host: its statuses for every way a module or a text
// can be wrong, the report copied out exactly, and the configuration it runs
// under.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PluginRunner/wasmhost/StrictUtf8.h"
#include "PluginRunner/wasmhost/WasmHost.h"
#include "tests/PluginRunner/support/WasmHostModuleCases.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A missing file reads as no bytes. The check names the stem then, because an empty module gives
// status 1 and would otherwise pass for a case that expects 1.
Bytes hostModule(const std::string& stem) {
  std::ifstream file(std::string(NORVEL_WASMHOST_MODULES) + "/" + stem + ".wasm", std::ios::binary);
  // Stream buffer iterators skip no whitespace, so bytes such as 0x20 and 0x0a inside the module
  // are kept.
  Bytes bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  EXPECT_FALSE(bytes.empty()) << stem;
  return bytes;
}

// The host's configuration with small fuel and no deadline: a run here ends
// by what the module does and its fuel, never by a loaded machine's clock.
wasmbox::Config smallFuel(std::uint64_t fuel = 5000000) {
  // Starting from the host's own configuration keeps its features, caps and memory sizes in force.
  // Only the fuel and the deadline differ here.
  wasmbox::Config config = wasmhost::wasmCheckConfig();
  config.fuel = fuel;
  config.deadline.reset();
  return config;
}

// A run's status and report; the result record is freed and checked clear.
struct CheckRun {
  std::uint32_t status;
  std::string report;
};

CheckRun runWith(const Bytes& module, const std::string& text, const wasmbox::Config& config) {
  // The record starts with values no run should leave behind, so a field the host fails to write
  // shows up in the checks below. On a failed run both the pointer and the length must have been
  // cleared.
  WasmCheckResult result{reinterpret_cast<unsigned char*>(0x1), 99, 77};
  wasmhost::wasmCheckRunWithConfig(&result, module.data(), module.size(),
                                   reinterpret_cast<const unsigned char*>(text.data()), text.size(), config);
  // The report is copied before the free, which clears the record. Taking the length from the
  // record rather than stopping at a NUL lets a report of zero bytes come through whole.
  CheckRun outcome{result.status, std::string(reinterpret_cast<const char*>(result.output), result.length)};
  if (result.status != 0) {
    EXPECT_EQ(result.output, nullptr);
    EXPECT_EQ(result.length, 0u);
  }
  // The free is called after failed runs too, so it has to accept a record whose output is already
  // null.
  wasmCheckResultFree(&result);
  EXPECT_EQ(result.output, nullptr);
  EXPECT_EQ(result.length, 0u);
  return outcome;
}

// Loads the named module and runs it with a small budget. Tests that care about the module alone
// leave the text and fuel at their defaults.
CheckRun check(const std::string& stem, const std::string& text = "# Title\n", std::uint64_t fuel = 5000000) {
  return runWith(hostModule(stem), text, smallFuel(fuel));
}

// The header is good but what follows cannot compile. This shows how far a run got: status 1 means
// the host reached the module, and 2 means the text was refused before that.
const Bytes junkAfterHeader{0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, 0xff, 0xff};

TEST(WasmHost, EchoesEndToEnd) {
  // The literal is split because a hex escape takes in every hex digit after it, and the b and e
  // of the next word are hex digits. The text is 17 characters but 21 bytes, so the expected
  // report is {"n":21}: the count is in bytes.
  const std::string text =
      "# \xc3\x9c"
      "berschrift \xf0\x9f\x98\x80\r\n";
  CheckRun echoed = check("echo", text);
  EXPECT_EQ(echoed.status, 0u);
  EXPECT_EQ(echoed.report, "{\"n\":" + std::to_string(text.size()) + "}");

  // 1048576 bytes, which is 1 MiB, is the longest text accepted.
  const std::string full(1048576, 'a');
  CheckRun large = check("echo", full);
  EXPECT_EQ(large.status, 0u);
  EXPECT_EQ(large.report, "{\"n\":1048576}");
  // One byte more is refused before the module is compiled: junk that would
  // give 1 once compiled gives 2.
  EXPECT_EQ(runWith(junkAfterHeader, full + "a", smallFuel()).status, 2u);
  EXPECT_EQ(runWith(junkAfterHeader, "a", smallFuel()).status, 1u);

  CheckRun utf8 = check("fixed_report_utf8");
  EXPECT_EQ(utf8.status, 0u);
  EXPECT_EQ(utf8.report,
            "Gr\xc3\xbc\xc3\x9f"
            "e \xf0\x9f\x98\x80");
}

TEST(WasmHost, InputChecksComeFirst) {
  WasmCheckResult result{};
  const Bytes echo = hostModule("echo");
  // The text here is null and empty, which is allowed, so the 1 can only come from the module:
  // first a null pointer with a length, then a good pointer with length 0.
  EXPECT_EQ(wasmhost::wasmCheckRunWithConfig(&result, nullptr, 10, nullptr, 0, smallFuel())->status, 1u);
  EXPECT_EQ(wasmhost::wasmCheckRunWithConfig(&result, echo.data(), 0, nullptr, 0, smallFuel())->status, 1u);
  Bytes tooLong = echo;
  // The resize pads with zero bytes and leaves the header intact. The result is one byte longer
  // than 1 MiB.
  tooLong.resize(1048577);
  EXPECT_EQ(runWith(tooLong, "x", smallFuel()).status, 1u);
  Bytes badMagic = echo;
  badMagic[1] = 'b';
  EXPECT_EQ(runWith(badMagic, "x", smallFuel()).status, 1u);
  // Two bytes are fewer than the four of the magic number, so the host must look at the length
  // before it compares them.
  EXPECT_EQ(runWith(Bytes{0x00, 0x61}, "x", smallFuel()).status, 1u);
  // A null text of some length is refused; a null empty text is accepted
  // and prepare_input(0) is called.
  EXPECT_EQ(wasmhost::wasmCheckRunWithConfig(&result, echo.data(), echo.size(), nullptr, 3, smallFuel())->status, 2u);
  const Bytes sees = hostModule("prepare_sees_length");
  wasmhost::wasmCheckRunWithConfig(&result, sees.data(), sees.size(), nullptr, 0, smallFuel());
  EXPECT_EQ(result.status, 0u);
  // This run succeeded, so the record owns a report that has to be freed. The call after it checks
  // that a null record is accepted as well.
  wasmCheckResultFree(&result);
  wasmCheckResultFree(nullptr);

  // In order: a byte that UTF-8 never uses, an overlong form, a surrogate, a code point above
  // U+10FFFF and a sequence cut short. The module is the junk one, so a 2 also shows that the text
  // is checked before compiling.
  for (const char* text : {"\xff", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "abc\xe2\x82"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(runWith(junkAfterHeader, text, smallFuel()).status, 2u);
  }
}

TEST(WasmHost, StatusOfEveryModuleCase) {
  // The shared table pairs each module with its status. The trace names the module, since the
  // failing line is the same for all of them.
  for (const auto& c : nv::testing::wasmHostModuleCases()) {
    SCOPED_TRACE(c.module);
    EXPECT_EQ(check(c.module, "0123456789").status, c.status);
  }
  // A report made only of NUL bytes must keep its full length of 262144, so nothing on the way may
  // treat it as a C string.
  EXPECT_EQ(check("fixed_check_262144").report, std::string(262144, '\0'));
  EXPECT_EQ(check("fixed_offset_at_end").report, "abcd");

  // GC types, which the text compiler here cannot write: a type section
  // holding one struct type.
  const Bytes bytes{0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, 0x01, 0x03, 0x01, 0x5f, 0x00};
  EXPECT_EQ(runWith(bytes, "x", smallFuel()).status, 1u);
}

TEST(WasmHost, RunsShareNothingAndFuelIsNotGivenBack) {
  // The same module runs twice, so anything the first run left behind could change the second
  // status.
  EXPECT_EQ(check("fresh_state").status, 0u);
  EXPECT_EQ(check("fresh_state").status, 0u);

  // The start function's loop spends about 5000 units: a budget that covers
  // the start alone runs out in the calls after it.
  EXPECT_EQ(check("start_spends", "x", 100000).status, 0u);
  EXPECT_EQ(check("start_spends", "x", 5000).status, 6u);
  // The search keeps two bounds: high is a budget known to succeed, as the run with 100000 just
  // did, and low is one that does not. The first middle is 50000, and about 17 runs bring the
  // bounds next to each other.
  std::uint64_t low = 0, high = 100000;
  while (high - low > 1) {
    const std::uint64_t mid = (low + high) / 2;
    (check("start_spends", "x", mid).status == 0 ? high : low) = mid;
  }
  // high is the whole run's cost; less than that fails in the exports' calls.
  EXPECT_GT(high, 5000u);
  // The search only asked whether the status was 0. This run pins the failure one unit below the
  // cost to 6, out of fuel, and not some other status.
  EXPECT_EQ(check("start_spends", "x", high - 1).status, 6u);
}

void* failingAllocator(std::size_t) { return nullptr; }

TEST(WasmHost, FailedReportAllocationIsAMemoryLimit) {
  // The allocator stays set for later runs until null puts the usual one back. The check in
  // between is an EXPECT, so a failure there still reaches the reset.
  wasmhost::wasmHostSetAllocatorForTesting(failingAllocator);
  EXPECT_EQ(check("echo").status, 5u);
  wasmhost::wasmHostSetAllocatorForTesting(nullptr);
  EXPECT_EQ(check("echo").status, 0u);
}

// The observer is a plain function and can capture nothing, so it leaves its copy of the
// configuration here for the test to read after the run.
wasmbox::Config observedConfig;
void observe(const wasmbox::Config& config) { observedConfig = config; }

TEST(WasmHost, RunsWithThePartsNumbers) {
  wasmhost::wasmHostSetConfigObserverForTesting(observe);
  WasmCheckResult result{};
  // The clock is read on both sides of the run. Its start lies between the two readings, so the
  // deadline must lie between before plus 2 s and after plus 2 s.
  const auto before = std::chrono::steady_clock::now();
  // This entry takes no configuration, so the observer sees the one the host builds itself. The
  // junk module ends the run at once with status 1, which leaves no report to free.
  wasmCheckRun(&result, junkAfterHeader.data(), junkAfterHeader.size(), nullptr, 0);
  const auto after = std::chrono::steady_clock::now();
  wasmhost::wasmHostSetConfigObserverForTesting(nullptr);
  EXPECT_EQ(result.status, 1u);

  const wasmbox::Config& c = observedConfig;
  EXPECT_EQ(c.fuel, 400000000u);
  EXPECT_EQ(c.bytesPerFuel, 64u);
  EXPECT_EQ(c.callDepth, 1000u);
  EXPECT_EQ(c.valueStackSlots, 1000u);
  EXPECT_EQ(c.maxValueStackSlots, 1000000u);
  EXPECT_EQ(c.memoryBytes, 33554432u);
  EXPECT_EQ(c.tableElements, 1024u);
  EXPECT_EQ(c.instances, 1u);
  EXPECT_EQ(c.tables, 1u);
  EXPECT_EQ(c.memories, 1u);
  EXPECT_FALSE(c.cancelled);
  // Two seconds from the run's start.
  ASSERT_TRUE(c.deadline);
  EXPECT_GE(*c.deadline, before + std::chrono::seconds(2));
  EXPECT_LE(*c.deadline, after + std::chrono::seconds(2));
  // The order here must match the expected list below, position by position: globals 1000,
  // functions 10000, and so on to 40 body bytes per function.
  const std::vector<std::uint64_t> caps{
      c.caps.globals,      c.caps.functions,  c.caps.tables,  c.caps.elementSegments, c.caps.memories,
      c.caps.dataSegments, c.caps.parameters, c.caps.results, c.caps.bodyBytes,       c.caps.bodyBytesPerFunction};
  EXPECT_EQ(caps, (std::vector<std::uint64_t>{1000, 10000, 100, 1000, 1, 1000, 32, 32, 1000, 40}));
  EXPECT_EQ(c.features,
            (std::vector<std::string>{"mutable-globals", "saturating-float-to-int", "sign-extension", "reference-types",
                                      "multi-value", "bulk-memory", "tail-call", "multi-memory", "extended-const"}));

  // Both limits are inclusive: growing to exactly 33554432 bytes or 1024 elements is allowed, and
  // one more is not. They are the same numbers as memoryBytes and tableElements above.
  const wasmhost::Limits limits;
  EXPECT_TRUE(limits.mayGrowMemory(33554432));
  EXPECT_FALSE(limits.mayGrowMemory(33554433));
  EXPECT_TRUE(limits.mayGrowTable(1024));
  EXPECT_FALSE(limits.mayGrowTable(1025));
}

TEST(WasmHost, StatusMapping) {
  using wasmbox::Status;
  // One engine status can map to two numbers, depending on whether it came up while instantiating
  // or during a call.
  struct Case {
    Status status;
    std::uint32_t instantiation, call;
  };
  // A trap gives 1 while instantiating but 3 in a call. Running out of fuel or time (6), the
  // memory and table limits (5) and cancelling (7) give the same number at either stage.
  const Case cases[] = {{Status::outOfFuel, 6, 6}, {Status::memoryLimit, 5, 5}, {Status::tableLimit, 5, 5},
                        {Status::trap, 1, 3},      {Status::malformed, 1, 3},   {Status::moduleLimit, 1, 3},
                        {Status::linkError, 1, 3}, {Status::badCall, 1, 3},     {Status::timeout, 6, 6},
                        {Status::cancelled, 7, 7}};
  for (const auto& c : cases) {
    wasmbox::Outcome outcome{c.status, "x", {}};
    EXPECT_EQ(wasmhost::wasmErrorStatus(outcome, 1), c.instantiation);
    EXPECT_EQ(wasmhost::wasmCallStatus(outcome).status, c.call);
    EXPECT_FALSE(wasmhost::wasmCallStatus(outcome).succeeded);
  }
  // A negative result shows that the i32 is handed on as a signed number.
  auto answer = wasmhost::wasmCallStatus(wasmbox::Outcome{Status::ok, "", {wasmbox::Value::i32(-7)}});
  EXPECT_TRUE(answer.succeeded);
  EXPECT_EQ(answer.value, -7);
}

TEST(WasmHost, StrictUtf8) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  // Several cases sit right at a boundary: U+10FFFF passes and the next code point fails, and
  // U+D7FF passes while U+D800, the first surrogate, fails. The last three are a lone continuation
  // byte, a lead byte with nothing after it and a five-byte form.
  const Case cases[] = {
      {"", true},
      {"plain", true},
      {"\xc3\xbc\xe2\x82\xac\xf0\x9f\x98\x80", true},
      {"\xf4\x8f\xbf\xbf", true},   // U+10FFFF
      {"\xf4\x90\x80\x80", false},  // above U+10FFFF
      {"\xc0\x80", false},          // overlong NUL
      {"\xe0\x80\xaf", false},      // overlong
      {"\xf0\x80\x80\xaf", false},  // overlong
      {"\xed\xa0\x80", false},      // surrogate
      {"\xed\x9f\xbf", true},       // U+D7FF
      {"\x80", false},
      {"\xc3", false},
      {"\xf8\x88\x80\x80\x80", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(wasmhost::isStrictUtf8(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size()), c.valid)
        << testing::PrintToString(c.bytes);
  }
}

}  // namespace
