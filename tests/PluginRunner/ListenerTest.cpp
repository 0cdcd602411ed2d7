// SPDX-License-Identifier: GPL-3.0-or-later
// Which peers the listener lets in, what it logs for the others, and what an
// accepted connection gets.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "tests/PluginRunner/support/RunnerServiceSupport.h"

namespace nv {
namespace {

using nv::runner::Listener;
using nv::runner::RunnerConnection;
using nv::runner::RunnerIdentity;
using nv::testing::CountingRunnerLog;

// The table fixes both the outcome and the logging. A non-empty requirement marks an expected
// acceptance and is also the exact text the connection must carry; an empty one marks a refusal. A
// new case needs just a row, as the loop gives it a fresh log, listener and connection.
TEST(RunnerListener, AcceptsOnlyTheSameUserUnderAWellFormedIdentity) {
  const uid_t me = getuid();
  struct Case {
    const char* name;
    RunnerIdentity identity;
    uid_t peer;
    // A refusal can also have 0 here: an identifier that is absent or lacks the ".pluginrunner"
    // ending is refused silently. Once the ending is there, a malformed host, a bad team or a
    // foreign user costs one record.
    std::size_t records;  // a rejection's; none for an acceptance
    std::string requirement;
  };
  // An absent value, which the table tests apart from an empty string: "no team" and "an empty
  // team" are separate rows.
  const std::optional<std::string> none;
  const std::vector<Case> cases = {
      {"no bundle identifier", {none, "NORVEL"}, me, 0, ""},
      {"not a runner's identifier", {"app.norvel.macos", "NORVEL"}, me, 0, ""},
      {"a runner's suffix elsewhere", {"app.pluginrunner.norvel", "NORVEL"}, me, 0, ""},
      {"an empty host", {".pluginrunner", "NORVEL"}, me, 1, ""},
      {"a host with _", {"app_norvel.pluginrunner", "NORVEL"}, me, 1, ""},
      {"a host with é", {"app.n\xC3\xA9rvel.pluginrunner", "NORVEL"}, me, 1, ""},
      {"no team", {"app.norvel.macos.pluginrunner", none}, me, 1, ""},
      {"an empty team", {"app.norvel.macos.pluginrunner", ""}, me, 1, ""},
      {"a team with a space", {"app.norvel.macos.pluginrunner", "NOR VEL"}, me, 1, ""},
      {"another user", {"app.norvel.macos.pluginrunner", "NORVEL"}, me + 1, 1, ""},
      {"the application's runner",
       {"app.norvel.macos.pluginrunner", "NORVEL"},
       me,
       0,
       R"(identifier "app.norvel.macos" and team "NORVEL")"},
      {"letters, digits, dots and hyphens",
       {"A-z.0-9.pluginrunner", "T-1.x"},
       me,
       0,
       R"(identifier "A-z.0-9" and team "T-1.x")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto log = std::make_shared<CountingRunnerLog>();
    const Listener listener(log, c.identity);
    RunnerConnection connection;
    connection.peer.uid = c.peer;
    const bool accepted = listener.shouldAcceptNewConnection(connection);
    EXPECT_EQ(accepted, !c.requirement.empty());
    // Compares count and text together: with records at 1 the log must hold exactly one copy of
    // the rejection text, with 0 it must be empty.
    EXPECT_EQ(log->records(), std::vector<std::string>(c.records, std::string(Listener::rejectionRecord)));
    if (accepted) {
      // Asserted, not just expected, because the next line dereferences it.
      ASSERT_TRUE(connection.requirement);
      EXPECT_EQ(connection.requirement->text, c.requirement);
      EXPECT_TRUE(connection.session);
      EXPECT_TRUE(connection.invalidationHandler);
    } else {
      // Without a session a refused connection has neither an owner nor a worker through which a
      // request could run.
      EXPECT_FALSE(connection.session);
    }
  }
}

// The owner is what tells two connections apart, so they must differ even for the same user, while
// both sessions must point to the listener's single worker.
TEST(RunnerListener, EachAcceptedConnectionHasItsOwnOwnerOverOneWorker) {
  const Listener listener(std::make_shared<CountingRunnerLog>(), nv::testing::testRunnerIdentity());
  RunnerConnection first, second;
  first.peer.uid = second.peer.uid = getuid();
  ASSERT_TRUE(listener.shouldAcceptNewConnection(first));
  ASSERT_TRUE(listener.shouldAcceptNewConnection(second));
  EXPECT_NE(first.session->owner, second.session->owner);
  EXPECT_EQ(first.session->worker, listener.worker);
  EXPECT_EQ(second.session->worker, listener.worker);
}

TEST(RunnerListener, ARejectedConnectionIsClosedBeforeAnythingIsRead) {
  nv::testing::InProcessRunner runner;
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  auto client = nv::testing::RunnerTestClient::over(pair[0]);
  // Sent before the service is offered the other end, so the bytes are already waiting when the
  // peer is judged. A listener that read first would have a complete request to answer.
  client->send(nv::testing::runnerRequest(runner::RunnerRequest::Method::handshake, "x"));
  // The credentials are passed in by hand, which lets an ordinary user play a foreign peer with a
  // uid one above its own.
  EXPECT_FALSE(runner.service.offer(pair[1], runner::PeerCredentials{1, getuid() + 1, 0}));
  EXPECT_TRUE(client->closedWithoutReply(std::chrono::seconds(5)));
  EXPECT_EQ(runner.log->records().size(), 1u);
}

// As root: a child switched to nobody makes the pair and hands its end over.
TEST(RunnerListener, APeerOfAnotherUserIsRefusedWithOneRecord) {
  // The credentials of a socket pair are those of the process that creates it, at that moment. A
  // real foreign peer therefore needs a process that has changed its user first, which the test
  // above avoids.
  if (geteuid() != 0) GTEST_SKIP() << "switching a child to another user needs root";
  int carrier[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, carrier), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(carrier[0]);
    // The group goes first, since after setuid the child no longer has the privilege to change it.
    // Both must precede the socketpair call below, or the pair would carry root's credentials.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) _exit(4);
    // A stream socket needs at least one byte of ordinary data to carry a descriptor along; it is
    // also why sendmsg and recvmsg are expected to return 1.
    char byte = 'x';
    iovec data{&byte, 1};
    alignas(cmsghdr) char space[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = space;
    message.msg_controllen = sizeof space;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    // CMSG_LEN counts the header and the payload without trailing padding, while the buffer above
    // is sized with CMSG_SPACE, which includes it.
    header->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(header), &pair[1], sizeof(int));
    if (sendmsg(carrier[1], &message, 0) != 1) _exit(5);
    char done;
    (void)!read(carrier[1], &done, 1);  // keeps its end open until the parent is through
    // Leaves without running the exit handlers and destructors copied from the test process by
    // fork.
    _exit(0);
  }
  // With this copy closed, the child holds the last one, so a child that fails early makes recvmsg
  // return 0 instead of blocking for good.
  close(carrier[1]);
  char byte;
  iovec data{&byte, 1};
  alignas(cmsghdr) char space[CMSG_SPACE(sizeof(int))] = {};
  msghdr message{};
  message.msg_iov = &data;
  message.msg_iovlen = 1;
  message.msg_control = space;
  message.msg_controllen = sizeof space;
  ASSERT_EQ(recvmsg(carrier[0], &message, MSG_CMSG_CLOEXEC), 1);
  int received = -1;
  std::memcpy(&received, CMSG_DATA(CMSG_FIRSTHDR(&message)), sizeof(int));

  nv::testing::InProcessRunner runner;
  EXPECT_FALSE(runner.service.offer(received));
  EXPECT_EQ(runner.log->records(), std::vector<std::string>{std::string(Listener::rejectionRecord)});
  // Ends the child's blocking read, so it must come before waitpid; in the opposite order parent
  // and child would wait for each other.
  close(carrier[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
}  // namespace nv
