// SPDX-License-Identifier: GPL-3.0-or-later
// The steps of one plugin run driven one by one on the test's thread, with
// a process the inspector makes up and a clock the test moves: the reply
// rules, the watchdog's limits at their edges, the kill, and a first code
// that nothing overwrites.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <QUuid>
#include <cerrno>
#include <string>
#include <vector>

#include "App/plugincontrol/PluginInvocation.h"
#include "App/plugincontrol/ProcessInspector.h"
#include "PluginRunner/wire/RunnerMessage.h"
#include "tests/App/plugincontrol/PluginRunTestSupport.h"

namespace nv {
namespace {

// No process is started under this id. StepsInspector gives its answers without looking at the
// pid, and counts kills instead of sending a signal.
constexpr pid_t stepsRunnerPid = 4100000;

// Used both as the configured runner and as the path the inspector reports, so the two agree.
QString stepsRunnerPath() { return QStringLiteral("/usr/libexec/norvel/norvel-plugin-runner"); }

// A runner process that lives until the test says it is gone.
class StepsInspector final : public ProcessInspector {
 public:
  // Returns the same values at each look, so it stays the same process until `gone` is set. Then
  // this gives nothing and probe gives ESRCH, the error for a process that does not exist.
  std::optional<ProcessStat> processStat(pid_t) const override {
    if (gone) return std::nullopt;
    return ProcessStat{'S', 100};
  }
  std::optional<QString> processExecutablePath(pid_t) const override { return stepsRunnerPath(); }
  std::optional<quint64> residentSize(pid_t) const override { return resident; }
  std::optional<std::array<uid_t, 4>> processUserIDs(pid_t) const override {
    return std::array<uid_t, 4>{getuid(), getuid(), getuid(), getuid()};
  }
  std::optional<struct stat> executableFile(pid_t) const override {
    struct stat file {};
    file.st_mode = S_IFREG | 0755;
    file.st_uid = getuid();
    return file;
  }
  int probe(pid_t) const override { return gone ? ESRCH : 0; }
  // Counts the try before giving the result, so failed kills are counted too.
  bool sendKill(pid_t, int) const override {
    ++kills;
    return killSucceeds;
  }

  bool gone = false;
  // Empty stands for a size that cannot be read, which is different from zero.
  std::optional<quint64> resident = 4096;
  bool killSucceeds = true;
  // Mutable because the interface declares sendKill const.
  mutable int kills = 0;
};

// Holds one invocation whose runner is the test itself. What the invocation sends arrives on the
// peer socket, while replies are given by calling its reply methods directly. Time moves just
// through tickAfter, so no test sleeps.
class InvocationSteps {
 public:
  InvocationSteps() {
    int pair[2];
    socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair);
    peer_.reset(pair[1]);
    PluginRunnerEnvironment environment = PluginRunnerEnvironment::defaults();
    environment.runnerPath = stepsRunnerPath();
    environment.clock = clock;
    environment.inspector = inspector;
    invocation = std::make_shared<PluginInvocation>(
        QUuid::createUuid(), PluginPackage::Payload::javascript(QStringLiteral("function run(s){ return s; }")), "{}",
        environment);
    // Turns either kind of outcome into a string, such as "bytes:5" or "timeout". Each call is
    // appended, so a run that ended twice would show two entries. It is set before prepare and
    // open so that an early outcome is caught as well.
    invocation->setCompletion([this](PluginRunOutcome outcome) {
      const QByteArray* bytes = std::get_if<QByteArray>(&outcome);
      outcomes.push_back(bytes ? "bytes:" + std::to_string(bytes->size()) : std::get<QString>(outcome).toStdString());
    });
    EXPECT_TRUE(invocation->prepare());
    RunnerLink link;
    link.socket.reset(pair[0]);
    link.pid = stepsRunnerPid;
    invocation->open(std::move(link));
  }
  void handshake() {
    invocation->handshakeDidReply(invocation->nonce(), stepsRunnerPid);
    EXPECT_EQ(invocation->phase(), PluginInvocation::Phase::running);
  }
  // Moves the clock in one jump and then looks once, so the limits are judged at exactly the time
  // the test chose.
  void tickAfter(double seconds) {
    clock->advance(seconds);
    invocation->watchdogTick();
  }
  // "<method> <id>" of each request the runner was sent since the last call.
  std::vector<std::string> sent() {
    char buffer[65536];
    ssize_t got;
    // MSG_DONTWAIT makes recv return -1 once the socket is empty, which ends the loop instead of
    // blocking.
    while ((got = recv(peer_.get(), buffer, sizeof buffer, MSG_DONTWAIT)) > 0)
      reader_.append(std::string_view(buffer, std::size_t(got)));
    std::vector<std::string> requests;
    std::string frame;
    // The reader is a member, so a frame that has arrived in part is kept for the next call.
    while (reader_.next(frame) == runner::RunnerFrameReader::Status::frame) {
      const std::optional<runner::RunnerRequest> request = runner::decodeRunnerRequest(frame);
      // Indexed by the numeric value of the request's method, so the names have to stay in the
      // order of that enum.
      const char* names[] = {"handshake", "execute", "executeMarkdownCheckWasm", "cancel"};
      requests.push_back(request ? std::string(names[int(request->method)]) + " " + request->id : "invalid");
    }
    return requests;
  }

  std::shared_ptr<StepsInspector> inspector = std::make_shared<StepsInspector>();
  std::shared_ptr<testing::MovableUptimeClock> clock = std::make_shared<testing::MovableUptimeClock>();
  std::shared_ptr<PluginInvocation> invocation;
  std::vector<std::string> outcomes;

 private:
  platform::posix::UniqueFd peer_;
  runner::RunnerFrameReader reader_;
};

TEST(PluginInvocationSteps, TheExecuteReplyGivesBytesOrOneCode) {
  struct Case {
    const char* name;
    std::optional<QByteArray> data;
    std::optional<QString> error;
    std::string expected;
  };
  // 1048576 is 1024 times 1024 and still passes; one byte more is refused. A code wins over bytes
  // that come with it, and one that a running script may not report, the start-up code included,
  // becomes "worker-crashed".
  const std::vector<Case> cases = {
      {"bytes at the limit", QByteArray(1048576, 'a'), std::nullopt, "bytes:1048576"},
      {"bytes over the limit", QByteArray(1048577, 'a'), std::nullopt, "output-limit"},
      {"bytes with an allowed code", QByteArray("x"), QStringLiteral("js-exception"), "js-exception"},
      {"a code outside the list", std::nullopt, QStringLiteral("runner-unavailable"), "worker-crashed"},
      {"the start-up code", QByteArray("x"), QStringLiteral("startup-timeout"), "worker-crashed"},
      {"neither", std::nullopt, std::nullopt, "invalid-result"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InvocationSteps steps;
    steps.handshake();
    steps.invocation->executeDidReply(c.data, c.error);
    // The second reply carries good bytes, yet must neither change nor repeat the outcome.
    steps.invocation->executeDidReply(QByteArray("again"), std::nullopt);
    EXPECT_EQ(steps.outcomes, std::vector<std::string>{c.expected});
  }
}

TEST(PluginInvocationSteps, TheHandshakeMustEchoTheNonceAndNameTheStartedProcess) {
  InvocationSteps lower;
  // The comparison is case-sensitive, so the same nonce in lower case is a wrong answer.
  lower.invocation->handshakeDidReply(lower.invocation->nonce().toLower(), stepsRunnerPid);
  EXPECT_EQ(lower.outcomes, std::vector<std::string>{"runner-unavailable"});

  InvocationSteps other;
  other.invocation->handshakeDidReply(other.invocation->nonce(), stepsRunnerPid + 1);
  EXPECT_EQ(other.outcomes, std::vector<std::string>{"runner-unavailable"});

  // Cancelled while starting: at once, and the late handshake is ignored.
  InvocationSteps late;
  late.invocation->cancelRequested();
  late.invocation->handshakeDidReply(late.invocation->nonce(), stepsRunnerPid);
  EXPECT_EQ(late.outcomes, std::vector<std::string>{"cancelled"});
  // The one request is the handshake sent on opening: neither an execute nor a cancel followed it.
  EXPECT_EQ(late.sent().size(), 1u);
}

TEST(PluginInvocationSteps, MemoryAtTheLimitIsWithinItAndOneByteMoreStopsTheRunWithOneKill) {
  InvocationSteps steps;
  steps.handshake();
  steps.inspector->resident = PluginInvocation::memoryLimit;
  steps.tickAfter(0.5);
  EXPECT_EQ(steps.invocation->phase(), PluginInvocation::Phase::running);
  steps.inspector->resident = PluginInvocation::memoryLimit + 1;
  // Passing the limit records the code and kills on the same tick, but the outcome is held back
  // until the process is gone.
  steps.tickAfter(0.01);
  EXPECT_EQ(steps.invocation->phase(), PluginInvocation::Phase::stopping);
  EXPECT_EQ(steps.invocation->terminalError(), QStringLiteral("memory-limit"));
  EXPECT_EQ(steps.inspector->kills, 1);
  // Late as well: still the memory code, and no second kill.
  steps.tickAfter(3.0);
  EXPECT_EQ(steps.inspector->kills, 1);
  EXPECT_TRUE(steps.outcomes.empty());
  steps.inspector->gone = true;
  steps.tickAfter(0.01);
  EXPECT_EQ(steps.outcomes, std::vector<std::string>{"memory-limit"});
  // A tick after the end does nothing.
  steps.tickAfter(20);
  EXPECT_EQ(steps.outcomes.size(), 1u);
}

TEST(PluginInvocationSteps, TheRunLimitCountsFromTheHandshakeAndAnUnreadableSizeLeavesOnlyIt) {
  InvocationSteps steps;
  steps.tickAfter(1.9);
  EXPECT_TRUE(steps.outcomes.empty());
  steps.handshake();
  steps.inspector->resident.reset();
  // 1.9 before the handshake and 2.9 after it make 4.8, and the run goes on, so the time before
  // does not count. The next 0.15 brings it to 3.05 and ends it.
  steps.tickAfter(2.9);
  EXPECT_EQ(steps.invocation->phase(), PluginInvocation::Phase::running);
  steps.tickAfter(0.15);
  EXPECT_EQ(steps.invocation->terminalError(), QStringLiteral("timeout"));

  InvocationSteps silent;
  // Exactly 2.0 without a handshake is already too long, while 1.9 above was not.
  silent.tickAfter(2.0);
  EXPECT_EQ(silent.outcomes, std::vector<std::string>{"startup-timeout"});
}

TEST(PluginInvocationSteps, TheFirstCodeRecordedIsTheOneTheRunEndsWith) {
  // Cancelled, then killed at the run limit: one cancel frame, "cancelled".
  InvocationSteps cancelled;
  cancelled.handshake();
  cancelled.invocation->cancelRequested();
  cancelled.invocation->cancelRequested();
  const std::vector<std::string> requests = cancelled.sent();
  // The handshake, the execute and one cancel: the second call to cancel sent nothing.
  ASSERT_EQ(requests.size(), 3u);
  const std::string id = cancelled.invocation->idString().toStdString();
  EXPECT_EQ(requests[1], "execute " + id);
  EXPECT_EQ(requests[2], "cancel " + id);
  cancelled.tickAfter(3.1);
  EXPECT_EQ(cancelled.inspector->kills, 1);
  cancelled.inspector->gone = true;
  cancelled.tickAfter(0.01);
  EXPECT_EQ(cancelled.outcomes, std::vector<std::string>{"cancelled"});

  // A cancel the runner answers within the grace kills nothing.
  InvocationSteps answered;
  answered.handshake();
  answered.invocation->cancelRequested();
  answered.tickAfter(PluginInvocation::cancelGrace / 2);
  answered.invocation->cancelDidReply();
  EXPECT_EQ(answered.outcomes, std::vector<std::string>{"cancelled"});
  EXPECT_EQ(answered.inspector->kills, 0);

  // One it leaves unanswered (a regular expression polls no token) ends at
  // the grace with one kill, without waiting for the runner to leave.
  InvocationSteps unanswered;
  unanswered.handshake();
  unanswered.invocation->cancelRequested();
  unanswered.tickAfter(PluginInvocation::cancelGrace / 2);
  EXPECT_TRUE(unanswered.outcomes.empty());
  // With the half already passed this makes one and a half times the grace, so the limit is behind
  // it.
  unanswered.tickAfter(PluginInvocation::cancelGrace);
  EXPECT_EQ(unanswered.outcomes, std::vector<std::string>{"cancelled"});
  EXPECT_EQ(unanswered.inspector->kills, 1);

  // Lost, then killed after a failed first try: "worker-crashed", even with a reply after.
  InvocationSteps lost;
  lost.handshake();
  lost.invocation->connectionLost();
  lost.inspector->killSucceeds = false;
  // This is past the run limit too, which alone would give "timeout". The lost connection was
  // recorded first and keeps its code.
  lost.tickAfter(3.1);
  lost.tickAfter(0.01);
  EXPECT_EQ(lost.inspector->kills, 2);
  // A kill that failed does not count as sent, so each tick tries again: two failures, then one
  // success, and no fourth try on the tick after it.
  EXPECT_FALSE(lost.invocation->signalled());
  lost.inspector->killSucceeds = true;
  lost.tickAfter(0.01);
  lost.tickAfter(0.01);
  EXPECT_EQ(lost.inspector->kills, 3);
  lost.invocation->executeDidReply(QByteArray("late"), std::nullopt);
  EXPECT_EQ(lost.outcomes, std::vector<std::string>{"worker-crashed"});
}

}  // namespace
}  // namespace nv
