// SPDX-License-Identifier: GPL-3.0-or-later
// The JavaScript host end to end: what a plugin's source and input come back
// as, with every failure a status number, no output and nothing left allocated.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/PluginRunner/jshost/JSHostRunSupport.h"

namespace nv {
namespace {

using nv::testing::JSHostAnswer;
using nv::testing::runJSHost;

// The input that most tests here share. The static is built once, so the returned reference stays
// valid across calls and the 500-run loop below can take its data pointer and size from it each
// time.
const std::string& jsHostSnapshotText() {
  static const std::string text = R"({"text":"abc","n":[1,2]})";
  return text;
}

TEST(JSHostRun, UppercasesTheSnapshotIntoCompactJson) {
  // The script sees the parsed input as s, so "abc" becomes "ABC" and the two elements of n add
  // the digit 2, giving "ABC2". Reading both members shows that strings and arrays both arrive
  // usable.
  const std::string source = R"(function run(s){ return {kind:"text", text:s.text.toUpperCase() + s.n.length}; })";
  const JSHostAnswer first = runJSHost(source, jsHostSnapshotText());
  EXPECT_EQ(first.status, jsHostSuccess);
  EXPECT_EQ(first.output, R"({"kind":"text","text":"ABC2"})");
  // The reported length has to agree with the kept bytes, and a peak above zero shows that the run
  // was measured at all, which gives the zero residue below its meaning.
  EXPECT_EQ(first.length, first.output.size());
  EXPECT_GT(first.peakBytes, 0u);
  EXPECT_EQ(first.residualBytes, 0u);

  // Nothing survives a run: the same call again and again costs the same.
  nv::testing::runOnRunnerStack([&] {
    // All 500 runs share the one thread that runOnRunnerStack starts and joins, so anything kept
    // per thread or per process between runs can show up here.
    for (int i = 0; i < 500; ++i) {
      JSHostResult result;
      jsHostRun(&result, source.data(), source.size(), jsHostSnapshotText().data(), jsHostSnapshotText().size(),
                nullptr);
      const JSHostAnswer again = nv::testing::keepJSHostAnswer(result);
      // A failed ASSERT returns from the lambda only, which ends the loop at the first bad run and
      // prints its index instead of repeating the failure up to 500 times.
      ASSERT_EQ(again.status, jsHostSuccess) << i;
      ASSERT_EQ(again.residualBytes, 0u) << i;
      // The peak is compared for equality, not against a bound: even a small leftover that made a
      // later run allocate more or less than the first would fail.
      ASSERT_EQ(again.peakBytes, first.peakBytes) << i;
    }
  });
}

TEST(JSHostRun, RegularExpressionsWithCharacterClassesLeaveNothingAllocated) {
  // With the text "- a", the first expression matches the sign and then the space. That has to be
  // true, because && would otherwise skip the second expression and its class of escaped brackets
  // would never be executed. Both match, so String(true) gives "true".
  const JSHostAnswer answer = runJSHost(
      R"(function run(s){ return {kind:"text", text:String(/^[-+]\s/.test(s.text) && /[#*`~\[\]]/.test("#"))}; })",
      R"({"text":"- a"})");
  EXPECT_EQ(answer.status, jsHostSuccess);
  EXPECT_EQ(answer.output, R"({"kind":"text","text":"true"})");
  EXPECT_EQ(answer.residualBytes, 0u);
}

TEST(JSHostRun, RefusesOversizedOrMissingTextBeforeMakingARuntime) {
  // One byte more than 256 KiB (262144 + 1), and below one byte more than 1 MiB (1048576 + 1).
  // Spaces are enough, since the sizes alone must decide the status.
  const std::string bigSource(262145, ' ');
  const std::string bigInput(1048577, ' ');
  const std::string fine = "function run(){ return {}; }";
  // The pointers are borrowed from the strings above, which must outlive the table. Pointer and
  // length are separate so that a row can pair a null pointer with a length of 5, which a
  // std::string cannot express.
  struct Case {
    const char* name;
    const char* source;
    size_t sourceLength;
    const char* input;
    size_t inputLength;
    int32_t status;
  };
  // The "both too large" row fixes the order of the checks: the source's status wins over the
  // input's. The null rows carry a nonzero length, so they test a missing text and not an empty
  // one.
  const std::vector<Case> cases = {
      {"source too large", bigSource.data(), bigSource.size(), "{}", 2, jsHostSourceTooLarge},
      {"both too large", bigSource.data(), bigSource.size(), bigInput.data(), bigInput.size(), jsHostSourceTooLarge},
      {"input too large", fine.data(), fine.size(), bigInput.data(), bigInput.size(), jsHostInputTooLarge},
      {"null source with a length", nullptr, 5, "{}", 2, jsHostInvalidInput},
      {"null input with a length", fine.data(), fine.size(), nullptr, 5, jsHostInvalidInput},
  };
  for (const Case& c : cases) {
    const JSHostAnswer answer = runJSHost(c.source, c.sourceLength, c.input, c.inputLength);
    EXPECT_EQ(answer.status, c.status) << c.name;
    EXPECT_FALSE(answer.hasOutput) << c.name;
    // A peak of zero is what proves the refusal came before any counted allocation; a zero residue
    // alone would also fit a runtime that was made and then freed.
    EXPECT_EQ(answer.peakBytes, 0u) << c.name;
    EXPECT_EQ(answer.residualBytes, 0u) << c.name;
  }
}

// Each row: a source, an input, the status and, for a success, the output.
struct JSHostRow {
  // Printed with each failed expectation, as the rows share one test.
  const char* name;
  std::string source;
  std::string input;
  int32_t status;
  // Compared only when it is not empty. A success row with an empty output checks the status and
  // the residue alone, as the 64-level and 65536-value rows do.
  std::string output;
};

std::vector<JSHostRow> jsHostRows() {
  const std::string snapshot = jsHostSnapshotText();
  // Wraps an expression as the body of run with the snapshot as s: "{}" becomes "function run(s){
  // return {}; }". After return the braces are read as an object literal, not as a block.
  const auto returning = [](const std::string& expression) { return "function run(s){ return " + expression + "; }"; };
  // Limits are tested in pairs, on the last accepted value and the first refused. Depth: 64 turns
  // of the loop put the innermost object 64 levels below the top, and one more turn is refused.
  // Values: 65534 elements, their array and the top object make 65536. Output: {"s":""} takes 8
  // bytes, so 1048569 letters make 1048577 bytes, one more than 1 MiB. When a limit changes, both
  // rows of its pair have to move.
  return {
      {"empty input", returning("{}"), "", jsHostInvalidInput, ""},
      {"malformed input", returning("{}"), "{\"a\":", jsHostInvalidInput, ""},
      {"frozen array snapshot", returning("{frozen: Object.isFrozen(s), array: Array.isArray(s), n: s.length}"),
       "[1,2]", jsHostSuccess, R"({"frozen":true,"array":true,"n":2})"},
      {"assignments change nothing", "function run(s){ s.text = 'x'; s.n[0] = 9; return {t: s.text, n: s.n[0]}; }",
       snapshot, jsHostSuccess, R"({"t":"abc","n":1})"},
      {"strict assignment throws", "'use strict'; function run(s){ s.text = 'x'; return {}; }", snapshot,
       jsHostScriptThrew, ""},
      {"syntax error", "function run( {", snapshot, jsHostScriptThrew, ""},
      {"top-level throw", "throw new Error('no'); function run(){ return {}; }", snapshot, jsHostScriptThrew, ""},
      {"no run", "var x = 1;", snapshot, jsHostInvalidResult, ""},
      {"run is a number", "var run = 3;", snapshot, jsHostInvalidResult, ""},
      {"async run", "async function run(){ return {}; }", snapshot, jsHostInvalidResult, ""},
      {"returns a promise", returning("Promise.resolve(1)"), snapshot, jsHostInvalidResult, ""},
      {"top-level array", returning("[1]"), snapshot, jsHostInvalidResult, ""},
      {"top-level string", returning("'x'"), snapshot, jsHostInvalidResult, ""},
      {"top-level null", returning("null"), snapshot, jsHostInvalidResult, ""},
      {"top-level number", returning("1"), snapshot, jsHostInvalidResult, ""},
      {"undefined member", returning("{a: undefined}"), snapshot, jsHostInvalidResult, ""},
      {"NaN member", returning("{a: NaN}"), snapshot, jsHostInvalidResult, ""},
      {"Infinity member", returning("{a: [Infinity]}"), snapshot, jsHostInvalidResult, ""},
      {"class instance", "class K {} function run(){ return {a: new K()}; }", snapshot, jsHostInvalidResult, ""},
      {"Map", returning("{a: new Map()}"), snapshot, jsHostInvalidResult, ""},
      {"thenable", returning("{a: {then(){}}}"), snapshot, jsHostInvalidResult, ""},
      {"toJSON function", returning("{toJSON(){ return {}; }}"), snapshot, jsHostInvalidResult, ""},
      {"null prototype", "function run(){ const o = Object.create(null); o.a = 1; return o; }", snapshot, jsHostSuccess,
       R"({"a":1})"},
      {"one member", returning("{a: 1}"), snapshot, jsHostSuccess, R"({"a":1})"},
      {"64 levels below the top", "function run(){ let v = {}; for (let i = 0; i < 64; i++) v = {a: v}; return v; }",
       snapshot, jsHostSuccess, ""},
      {"65 levels below the top", "function run(){ let v = {}; for (let i = 0; i < 65; i++) v = {a: v}; return v; }",
       snapshot, jsHostInvalidResult, ""},
      {"65536 values", returning("{a: new Array(65534).fill(0)}"), snapshot, jsHostSuccess, ""},
      {"65537 values", returning("{a: new Array(65535).fill(0)}"), snapshot, jsHostInvalidResult, ""},
      {"unbounded recursion", "function f(){ return f() + 1; } function run(){ f(); return {}; }", snapshot,
       jsHostScriptThrew, ""},
      {"new Date", returning("{d: new Date()}"), snapshot, jsHostScriptThrew, ""},
      {"Math.random", returning("{r: Math.random()}"), snapshot, jsHostScriptThrew, ""},
      {"removed globals",
       returning("{t: [typeof Date, typeof Math.random, typeof Atomics, typeof SharedArrayBuffer, typeof WeakRef, "
                 "typeof FinalizationRegistry, typeof __date_clock, typeof globalThis.__date_clock].join()}"),
       snapshot, jsHostSuccess,
       R"({"t":"undefined,undefined,undefined,undefined,undefined,undefined,undefined,undefined"})"},
      // Nothing left on the global object reads a clock or draws a random number.
      {"every global is a known one",
       returning("{g: Object.getOwnPropertyNames(globalThis).filter(n => !['Object','Function','Error','EvalError',"
                 "'RangeError','ReferenceError','SyntaxError','TypeError','URIError','InternalError',"
                 "'AggregateError','Array','parseInt','parseFloat','isNaN','isFinite','decodeURI',"
                 "'decodeURIComponent','encodeURI','encodeURIComponent','escape','unescape','Infinity','NaN',"
                 "'undefined','Number','Boolean','String','Math','Reflect','Symbol','eval','globalThis',"
                 "'ArrayBuffer','Uint8ClampedArray','Int8Array','Uint8Array','Int16Array','Uint16Array',"
                 "'Int32Array','Uint32Array','BigInt64Array','BigUint64Array','Float32Array','Float64Array',"
                 "'DataView','JSON','Proxy','Map','Set','WeakMap','WeakSet','Promise','BigInt','RegExp',"
                 "'run'].includes(n)).join()}"),
       snapshot, jsHostSuccess, R"({"g":""})"},
      // The class test, not the encoder, catches a promise dressed as a plain object.
      {"promise with a plain prototype",
       "function run(){ const p = Promise.resolve(1); Object.setPrototypeOf(p, Object.prototype); return p; }",
       snapshot, jsHostInvalidResult, ""},
      // The length is refused before any element is read.
      {"long array with a looping getter",
       "function run(){ const a = new Array(65537); Object.defineProperty(a, 0, {get(){ for (;;) {} }}); "
       "return {a}; }",
       snapshot, jsHostInvalidResult, ""},
      // The allocation-failed flag stays set when the script catches the error.
      {"memory past the cap, caught",
       "function run(){ const keep = []; try { for (;;) keep.push(new Array(100000).fill(1.5)); } catch (e) {} "
       "keep.length = 0; return {}; }",
       snapshot, jsHostOutOfMemory, ""},
      {"lone surrogate", returning(R"({s: "\uD800"})"), snapshot, jsHostSuccess, R"({"s":"\ud800"})"},
      {"output of 1048577 bytes", returning("{s: 'x'.repeat(1048569)}"), snapshot, jsHostOutputTooLarge, ""},
  };
}

TEST(JSHostRun, TableOfSourcesAndInputs) {
  for (const JSHostRow& row : jsHostRows()) {
    // Every row is a separate run with its own source and input, so the rows do not depend on
    // their order.
    const JSHostAnswer answer = nv::testing::runJSHostUnhurried(row.source, row.input);
    // EXPECT and not ASSERT, so that one wrong row does not hide the rows after it.
    EXPECT_EQ(answer.status, row.status) << row.name;
    EXPECT_EQ(answer.residualBytes, 0u) << row.name;
    if (row.status == jsHostSuccess) {
      // The skipped comparison keeps long expected texts out of the table, such as the one with
      // 65534 zeros.
      if (!row.output.empty()) {
        EXPECT_EQ(answer.output, row.output) << row.name;
      }
    } else {
      // Any status but success must come without output and with length 0, so a caller never gets
      // partial JSON, not even from the run whose output was one byte too long.
      EXPECT_FALSE(answer.hasOutput) << row.name;
      EXPECT_EQ(answer.length, 0u) << row.name;
    }
  }
}

// For the plugin's author: what was thrown and its line; only a throw keeps it.
TEST(JSHostRun, AThrowKeepsItsTextAndLine) {
  const std::string snapshot = jsHostSnapshotText();
  const std::pair<std::string, std::string> rows[] = {
      {"function run(s){\n  const a = 1;\n  throw new TypeError('bad ' + s.text);\n}", "TypeError: bad abc (line 3)"},
      {"function run(s){\n  return s.missing.length;\n}",
       "TypeError: cannot read property 'length' of undefined (line 2)"},
      {"\n\nfunction run( {", "SyntaxError: invalid property name (line 3)"},
      {"function run(){ throw 'plain'; }", "plain"},
      {"function run(){ throw {toString(){ throw 1; }}; }", ""},
      // Cut at 1 KiB; the engine names no line in this backtrace.
      {"function run(){ throw new Error('x'.repeat(5000)); }", "Error: " + std::string(1017, 'x')},
  };
  for (const auto& [source, thrown] : rows) {
    const JSHostAnswer answer = nv::testing::runJSHostUnhurried(source, snapshot);
    EXPECT_EQ(answer.status, jsHostScriptThrew) << source;
    EXPECT_EQ(answer.thrown, thrown) << source;
    // An empty text and an absent one count as the same: the row whose toString throws still ends
    // as jsHostScriptThrew, but hasThrown must be false.
    EXPECT_EQ(answer.hasThrown, !thrown.empty()) << source;
    EXPECT_EQ(answer.residualBytes, 0u) << source;
  }
  // A run that ends otherwise keeps nothing.
  const JSHostAnswer result = nv::testing::runJSHostUnhurried("function run(){ return {}; }", snapshot);
  EXPECT_FALSE(result.hasThrown);
  // A source without run ends as jsHostInvalidResult in the table above. It is a failure, but
  // nothing was thrown, so there is no text to keep.
  const JSHostAnswer invalid = nv::testing::runJSHostUnhurried("var x = 1;", snapshot);
  EXPECT_FALSE(invalid.hasThrown);
}

TEST(JSHostRun, OutputOfExactlyOneMebibytePasses) {
  // The 8 bytes around the string and 1048568 letters make exactly 1048576. The table's "output of
  // 1048577 bytes" row is the other side of this limit.
  const JSHostAnswer answer = runJSHost("function run(){ return {s: 'x'.repeat(1048568)}; }", "{}");
  // ASSERT stops here on a failure, since the length and the text below only mean something for a
  // success.
  ASSERT_EQ(answer.status, jsHostSuccess);
  EXPECT_EQ(answer.length, 1048576u);
  EXPECT_EQ(answer.output, "{\"s\":\"" + std::string(1048568, 'x') + "\"}");
}

}  // namespace
}  // namespace nv
