// SPDX-License-Identifier: GPL-3.0-or-later
// The worker against fake hosts: the checks before a run and their order, the
// status tables, "busy", the Markdown check's JSON and the handshake.
#include <gtest/gtest.h>

#include <unistd.h>

#include "Editor/plugins/PluginErrorCodes.h"
#include "PluginRunner/RunnerErrorCodes.h"
#include "tests/PluginRunner/support/WorkerTestSupport.h"

namespace nv {
namespace {

using nv::runner::Session;
using nv::runner::Worker;
using nv::testing::FakeRunnerHosts;
using nv::testing::runnerExecutionId;
using nv::testing::RunnerReplyLog;

// Sends requests to one worker over fake hosts, whose statuses and outputs a test sets beforehand
// and whose counters it reads afterwards. Both sessions share that worker, so a run begun through
// one is in the way of the other. The members are built in order, the hosts before the worker that
// takes their functions, and the log is destroyed first, so replies must be in before a test ends.
// Requests refused up front are answered inside the call on the calling thread, which is why some
// tests read the log without waiting.
struct FakeWorkerStack {
  std::shared_ptr<FakeRunnerHosts> hosts = FakeRunnerHosts::make();
  std::shared_ptr<Worker> worker = std::make_shared<Worker>(hosts->functions());
  Session a{runner::RunnerUuid::random(), worker};
  Session b{runner::RunnerUuid::random(), worker};
  RunnerReplyLog log;

  // Runs one request to its reply.
  nv::testing::RunnerReplyEvent execute(const std::string& id, std::string script, std::string input = "{}") {
    // The log keeps growing over a test, so the new reply is the one at the old size. This holds
    // only while no other request is outstanding.
    const std::size_t before = log.events().size();
    a.execute(id, std::move(script), std::move(input), log.execute("execute"));
    // ASSERT cannot be used in a function that returns a value; if no reply came, at() throws and
    // the test fails there instead of reading past the end.
    EXPECT_TRUE(log.waitFor(before + 1));
    return log.events().at(before);
  }
  nv::testing::RunnerReplyEvent check(std::string input, std::string module = "\0asm") {
    const std::size_t before = log.events().size();
    a.executeMarkdownCheckWasm(runnerExecutionId(), std::move(module), std::move(input), log.execute("check"));
    EXPECT_TRUE(log.waitFor(before + 1));
    return log.events().at(before);
  }
};

// Folds a reply into one string, so a single comparison checks both which side was set and what it
// holds: an error of "timeout" gives "error:timeout". "both" and "neither" match no expected
// value, so a malformed reply fails.
std::string describeReply(const nv::testing::RunnerReplyEvent& event) {
  if (event.output && event.error) return "both";
  if (event.output) return "output:" + *event.output;
  if (event.error) return "error:" + *event.error;
  return "neither";
}

TEST(RunnerWorker, EveryCodeItAnswersIsOneThePluginContractKnows) {
  // Compared by position below, so the order must be that of runner::code::all, not just the
  // spelling.
  const std::vector<QLatin1StringView> contract = {
      plugincode::invalidRequest, plugincode::sourceLimit,  plugincode::inputLimit,  plugincode::busy,
      plugincode::memoryLimit,    plugincode::invalidInput, plugincode::jsException, plugincode::invalidResult,
      plugincode::outputLimit,    plugincode::timeout,      plugincode::cancelled,   plugincode::invalidWasm,
      plugincode::workerCrashed};
  // Stops here when a code was added on one side only; the loop would otherwise index past the
  // shorter list.
  ASSERT_EQ(contract.size(), runner::code::all.size());
  for (std::size_t i = 0; i < contract.size(); ++i)
    EXPECT_EQ(std::string(contract[i].data(), contract[i].size()), std::string(runner::code::all[i]));
  // And the tables answer nothing else.
  for (std::uint32_t status = 0; status < 20; ++status) {
    // Going up to 19 passes the highest statuses in the next test's table, 10 for JavaScript and 8
    // for the check, so unknown values are tried as well.
    for (const auto code : {Worker::jsHostErrorCode(status), Worker::wasmCheckErrorCode(status)}) {
      if (code) {
        EXPECT_NE(std::find(runner::code::all.begin(), runner::code::all.end(), *code), runner::code::all.end());
      }
    }
  }
}

TEST(RunnerWorker, MapsEachHostStatusToOneCodeAndFreesEveryResult) {
  struct Case {
    bool javascript;
    std::uint32_t status;
    std::string expected;
  };
  // The two hosts number their statuses differently: 1 is "input-limit" from the JavaScript host
  // but "invalid-wasm" from the check, so each needs its own table.
  const std::vector<Case> cases = {
      {true, 0, "output:{\"a\":1}"},      {true, 1, "error:input-limit"},
      {true, 2, "error:source-limit"},    {true, 3, "error:invalid-input"},
      {true, 4, "error:js-exception"},    {true, 5, "error:invalid-result"},
      {true, 6, "error:output-limit"},    {true, 7, "error:memory-limit"},
      {true, 8, "error:timeout"},         {true, 9, "error:cancelled"},
      {true, 10, "error:worker-crashed"}, {false, 0, "output:{\"kind\":\"text\",\"text\":\"ok\"}"},
      {false, 1, "error:invalid-wasm"},   {false, 2, "error:invalid-input"},
      {false, 3, "error:invalid-result"}, {false, 4, "error:output-limit"},
      {false, 5, "error:memory-limit"},   {false, 6, "error:timeout"},
      {false, 7, "error:cancelled"},      {false, 8, "error:worker-crashed"},
  };
  FakeWorkerStack stack;
  stack.hosts->jsOutput = "{\"a\":1}";
  for (const Case& c : cases) {
    SCOPED_TRACE((c.javascript ? "javascript " : "wasm ") + std::to_string(c.status));
    // Both fields are set for each row; the kind of request decides which host runs and so which
    // one counts.
    stack.hosts->jsStatus = static_cast<std::int32_t>(c.status);
    stack.hosts->wasmStatus = c.status;
    const auto reply = c.javascript ? stack.execute(runnerExecutionId(), "run") : stack.check(R"({"text":"t"})");
    EXPECT_EQ(describeReply(reply), c.expected);
    // Asked without waiting: the worker must already be idle when its reply is seen, or a client's
    // next request could be answered "busy".
    EXPECT_TRUE(stack.worker->isIdle());
  }
  // Eleven JavaScript rows, 0 to 10, and nine check rows, 0 to 8, make twenty tokens. Failed runs
  // count too: their results and tokens must be freed like those of a success.
  EXPECT_EQ(stack.hosts->jsRuns, 11);
  EXPECT_EQ(stack.hosts->jsFrees, 11);
  EXPECT_EQ(stack.hosts->wasmRuns, 9);
  EXPECT_EQ(stack.hosts->wasmFrees, 9);
  EXPECT_EQ(stack.hosts->tokensMade, 20);
  EXPECT_EQ(stack.hosts->tokensFreed, 20);
}

TEST(RunnerWorker, ResidualBytesOrAnUnusableReportAreFailuresNeverOutput) {
  FakeWorkerStack stack;
  // The host still reports success here; the leftover bytes alone turn the run into a failure.
  stack.hosts->residualBytes = 16;
  EXPECT_EQ(describeReply(stack.execute(runnerExecutionId(), "run")), "error:worker-crashed");
  // Reset, so that the reports below fail for their own reasons.
  stack.hosts->residualBytes = 0;

  // The first size is one byte over the limit. C0 AF would decode to 0x2F, which fits in one byte,
  // and ED A0 80 to U+D800, which UTF-8 may not carry.
  const std::vector<std::pair<std::optional<std::string>, const char*>> reports = {
      {std::nullopt, "null output"},
      {std::string(262145, 'a'), "over 262144 bytes"},
      {std::string("\xC0\xAF"), "overlong UTF-8"},
      {std::string("\xED\xA0\x80"), "a surrogate"},
  };
  for (const auto& [report, name] : reports) {
    SCOPED_TRACE(name);
    stack.hosts->wasmOutput = report;
    EXPECT_EQ(describeReply(stack.check(R"({"text":"t"})")), "error:invalid-result");
  }
  stack.hosts->wasmOutput = std::string(262144, 'a');
  // The frame {"kind":"text","text":""} is 25 bytes and the letter a needs no escape, so the
  // largest report comes out at 262169 bytes.
  EXPECT_EQ(stack.check(R"({"text":"t"})").output->size(), 25u + 262144u);
  // Refused reports have to be freed as well, the null one included.
  EXPECT_EQ(stack.hosts->wasmFrees, stack.hosts->wasmRuns);

  // Without a token the request ends before the host is called: jsRuns stays at the 1 left by the
  // first run of this test.
  stack.hosts->failTokens = true;
  EXPECT_EQ(describeReply(stack.execute(runnerExecutionId(), "run")), "error:memory-limit");
  EXPECT_EQ(stack.hosts->jsRuns, 1);
  EXPECT_TRUE(stack.worker->isIdle());
}

TEST(RunnerWorker, ChecksEachRequestInOrderBeforeRunning) {
  const std::string id = runnerExecutionId();
  // Half of 262144 is 131072, so one character more is over the limit in bytes while far below it
  // in characters.
  std::string twoByteScript;
  for (int i = 0; i < 131073; ++i) twoByteScript += "\xC3\xA9";
  struct Case {
    const char* name;
    bool javascript;
    std::string id;
    std::size_t payloadBytes;
    std::size_t inputBytes;
    std::string expected;  // "admitted" when the host ran
  };
  // The rows that break two rules at once fix the order of the checks: a bad identifier with a 300
  // KiB script is "invalid-request", and a script and an input that are both too long are
  // "source-limit". The others sit exactly at a limit or one byte past it.
  const std::vector<Case> cases = {
      {"an identifier that is no UUID comes first", true, "abc", 300 * 1024, 10, "invalid-request"},
      {"a braced identifier", true, "{" + id + "}", 10, 10, "invalid-request"},
      {"the source before the input", true, id, 262145, 1048577, "source-limit"},
      {"a script of 262144 bytes", true, id, 262144, 10, "admitted"},
      {"a script of 262145 bytes", true, id, 262145, 10, "source-limit"},
      {"a module of 1048576 bytes", false, id, 1048576, 10, "admitted"},
      {"a module of 1048577 bytes", false, id, 1048577, 10, "source-limit"},
      {"input of 1048576 bytes", true, id, 10, 1048576, "admitted"},
      {"input of 1048577 bytes", true, id, 10, 1048577, "input-limit"},
      {"a check's input of 1048577 bytes", false, id, 10, 1048577, "input-limit"},
  };
  FakeWorkerStack stack;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The frame {"text":""} takes 11 bytes, so 1048576 asks for 1048565 letters and the input has
    // exactly the wanted size. A wish for 10 bytes gets the bare frame of 11, which is far from
    // any limit.
    std::string input = R"({"text":")" + std::string(c.inputBytes > 11 ? c.inputBytes - 11 : 0, 'x') + "\"}";
    if (c.inputBytes <= 11) input = "{\"text\":\"\"}";
    // Both counters are added up, so a run on the wrong host would be noticed too.
    const int runsBefore = stack.hosts->jsRuns + stack.hosts->wasmRuns;
    const std::size_t before = stack.log.events().size();
    if (c.javascript)
      stack.a.execute(c.id, std::string(c.payloadBytes, ' '), input, stack.log.execute("x"));
    else
      stack.a.executeMarkdownCheckWasm(c.id, std::string(c.payloadBytes, '\0'), input, stack.log.execute("x"));
    ASSERT_TRUE(stack.log.waitFor(before + 1));
    const auto reply = stack.log.events().at(before);
    const bool ran = stack.hosts->jsRuns + stack.hosts->wasmRuns > runsBefore;
    if (c.expected == "admitted") {
      EXPECT_TRUE(ran);
      // The message is evaluated only when the check fails, which is when error holds a value.
      EXPECT_FALSE(reply.error) << *reply.error;
    } else {
      EXPECT_FALSE(ran);
      EXPECT_EQ(reply.error, c.expected);
      EXPECT_FALSE(reply.output);
      // A refusal is given by the calling thread itself, before anything is handed to the compute
      // thread.
      EXPECT_EQ(reply.thread, std::this_thread::get_id());
    }
    EXPECT_TRUE(stack.worker->isIdle());
  }
  // UTF-8 bytes count, not characters: 131073 two-byte characters are 262146 bytes.
  stack.a.execute(id, twoByteScript, "{}", stack.log.execute("two-byte"));
  // Read without a wait, since a refusal is logged before execute returns.
  EXPECT_EQ(stack.log.find("two-byte")->error, "source-limit");
}

TEST(RunnerWorker, AnyExecuteWhileOneRunsIsBusyAtOnceButOversizedInputIsStillInputLimit) {
  FakeWorkerStack stack;
  // Keeps the first run going until release, so the requests below are sure to meet a worker at
  // work.
  stack.hosts->hold = true;
  stack.a.execute(runnerExecutionId(0), "run", "{}", stack.log.execute("running"));
  ASSERT_TRUE(stack.hosts->waitUntilRunning());
  stack.a.execute(runnerExecutionId(1), "run", "{}", stack.log.execute("a again"));
  // The same identifier as the running one, but from another session: it is still just "busy".
  stack.b.execute(runnerExecutionId(0), "run", "{}", stack.log.execute("b same id"));
  // Checks and scripts share the one place to run, so a check is turned away as well.
  stack.b.executeMarkdownCheckWasm(runnerExecutionId(2), "m", "{}", stack.log.execute("b check"));
  // The input is one byte over its limit, and its size is looked at before the worker's state, so
  // this is not "busy".
  stack.b.execute(runnerExecutionId(3), "run", std::string(1048577, ' '), stack.log.execute("b big input"));
  const auto events = stack.log.events();
  ASSERT_EQ(events.size(), 4u);  // all answered before the call returned
  // Each call was answered before the next was made, so the log has the order of the calls.
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(events[i].error, "busy") << events[i].name;
    EXPECT_EQ(events[i].thread, std::this_thread::get_id());
  }
  EXPECT_EQ(events[3].error, "input-limit");
  stack.hosts->release();
  ASSERT_TRUE(stack.log.waitFor(5));
  // The held run's reply comes last, and the refused requests have not changed its output.
  EXPECT_EQ(stack.log.events()[4].output, "{}");
  EXPECT_EQ(stack.hosts->jsRuns, 1);
  EXPECT_TRUE(stack.worker->isIdle());
}

TEST(RunnerWorker, MarkdownCheckInputMustBeAnObjectWithAStringText) {
  FakeWorkerStack stack;
  // In turn: no text, a text that is no string, an array, a bare string, a byte that is not UTF-8,
  // a repeated key, half a surrogate pair, and nothing at all.
  for (const std::string input : {"{}", R"({"text":1})", "[]", R"("text")", "{\"text\":\"\xFF\"}",
                                  R"({"text":"a","text":"b"})", R"({"text":"\ud800"})", ""}) {
    SCOPED_TRACE(input);
    EXPECT_EQ(describeReply(stack.check(input)), "error:invalid-input");
  }
  // The input is parsed before the host is called, so none of these reached it.
  EXPECT_EQ(stack.hosts->wasmRuns, 0);

  // An empty text is valid, and other members are ignored however deeply they nest.
  EXPECT_EQ(describeReply(stack.check(R"({"text":"","x":{"deep":[1,{"y":null}]}})")),
            "output:{\"kind\":\"text\",\"text\":\"ok\"}");
  EXPECT_EQ(stack.hosts->wasmRuns, 1);
  EXPECT_EQ(stack.hosts->lastWasmText, "");
  stack.check(R"({"api":2,"text":"a\u00e9\n"})");
  EXPECT_EQ(stack.hosts->lastWasmText, "a\xC3\xA9\n");
}

TEST(RunnerWorker, EncodesTheReportAsThePlatformEncoderDoes) {
  FakeWorkerStack stack;
  stack.hosts->wasmOutput = "a/b \"q\"\t\x01\xC3\xA9\xF0\x9F\x98\x80";
  EXPECT_EQ(describeReply(stack.check(R"({"text":""})")),
            "output:{\"kind\":\"text\",\"text\":\"a\\/b \\\"q\\\"\\t\\u0001\xC3\xA9\xF0\x9F\x98\x80\"}");
  // Each 0x01 becomes six bytes around 25 bytes of frame: 1048576 is the limit.
  stack.hosts->wasmOutput = std::string(174758, '\x01');
  // 25 + 6 * 174758 is 1048573, three bytes below the limit; one more 0x01 makes 1048579, three
  // above. The raw report stays well under 262144 bytes, so it is the encoded size that decides.
  const auto fits = stack.check(R"({"text":""})");
  ASSERT_TRUE(fits.output);
  EXPECT_EQ(fits.output->size(), 25u + 6u * 174758u);
  stack.hosts->wasmOutput = std::string(174759, '\x01');
  EXPECT_EQ(describeReply(stack.check(R"({"text":""})")), "error:output-limit");
}

TEST(RunnerSession, HandshakeEchoesAUuidExactlyWithTheProcessId) {
  FakeWorkerStack stack;
  // The refused ones differ from a UUID by braces, a missing digit, the letter g, or a hyphen
  // moved to the end. The last two still have 36 characters, so a check of the length would not be
  // enough.
  const std::vector<std::pair<std::string, bool>> nonces = {
      {"0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d", true},
      {"6F1C2A8E-3B4D-4E5F-8A9B-0C1D2E3F4A5B", true},
      {"x", false},
      {"{0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d}", false},
      {"0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4", false},
      {"0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4g", false},
      {"0a1b2c3d4e5f-4a6b-8c7d-9e0f1a2b3c4d-", false},
  };
  for (const auto& [nonce, echoed] : nonces) {
    std::optional<std::pair<std::string, std::int32_t>> answer;
    // The answer is captured by reference and asserted without a wait, so the reply has to come
    // before handshake returns.
    stack.a.handshake(nonce, runner::HandshakeReply(
                                 [&](std::string text, std::int32_t pid) { answer.emplace(std::move(text), pid); }));
    ASSERT_TRUE(answer) << nonce;
    // The text comes back in the case it was sent, not in the upper case that RunnerUuid writes; a
    // refusal is an empty text and process id 0.
    EXPECT_EQ(answer->first, echoed ? nonce : "") << nonce;
    EXPECT_EQ(answer->second, echoed ? getpid() : 0) << nonce;
  }
  // A handshake starts no run, so it needs no token.
  EXPECT_EQ(stack.hosts->tokensMade, 0);
}

TEST(RunnerUuid, ParsesTheStrictFormAndWritesUpperCase) {
  const auto uuid = runner::RunnerUuid::parse("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d");
  ASSERT_TRUE(uuid);
  EXPECT_EQ(uuid->text(), "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");
  const auto drawn = runner::RunnerUuid::random();
  EXPECT_EQ(runner::RunnerUuid::parse(drawn.text()), drawn);
  // Index 14 is the first digit of the third group, after 8 + 1 + 4 + 1 characters; it is the
  // version, 4 for a random UUID.
  EXPECT_EQ(drawn.text()[14], '4');
  EXPECT_NE(drawn, runner::RunnerUuid::random());
}

}  // namespace
}  // namespace nv
