// SPDX-License-Identifier: GPL-3.0-or-later
// The instance channel between real processes: the helper program plays the
// later launch (or a second instance), this test process the instance.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QtEndian>
#include <algorithm>
#include <cstring>

#include "App/shell/InstanceChannel.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/ScopedEnvironment.h"

namespace nv {
namespace {

// Runs the channel against real peers on a private socket. SetUp points XDG_RUNTIME_DIR at a
// temporary folder, a test claims the instance role, and each message that arrives is appended to
// `events` as one list of items. Peers are helper processes or raw connections that send a
// four-byte big-endian length and a JSON body, and get the byte 0x01 back when the message is
// accepted. The server lives in this thread's event loop, so waits for a peer that needs an answer
// must keep that loop turning.
class InstanceChannelTest : public ::testing::Test {
 protected:
  // The variable is set before a test asks for the socket path or starts a helper. Helpers inherit
  // it, so both sides arrive at the same socket.
  void SetUp() override {
    ASSERT_TRUE(runtime.isValid());
    ASSERT_TRUE(work.isValid());
    environment.set("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    channel.setReceiver([this](const QList<OpenItem>& items) { events.append(items); });
  }
  // Runs after a failed assertion too, so helpers still running are ended here before their
  // QProcess objects are deleted.
  void TearDown() override {
    for (QProcess* process : processes) {
      process->kill();
      process->waitForFinished(5000);
      delete process;
    }
    channel.close();
  }

  // Returns before the helper has done anything. Relative arguments resolve against `work`, and
  // the output channels stay apart so that standard output can be compared exactly. The object
  // belongs to `processes`; callers must not delete it.
  QProcess* start(const QStringList& arguments) {
    auto* process = new QProcess;
    processes.append(process);
    process->setWorkingDirectory(work.path());
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->start(QStringLiteral(NORVEL_INSTANCE_CLIENT), arguments);
    return process;
  }
  // Runs the event loop (this process serves the channel) until `process` ends.
  // The deadlines only bound a hang: a loaded machine may take long to start a process.
  static bool finished(QProcess* process, int timeoutMs = 60000) {
    return testwait::until([process] { return process->state() == QProcess::NotRunning; }, timeoutMs);
  }
  // Appends to the caller's `output`, as a line may arrive in pieces and the caller may go on to
  // check what came before it.
  static bool printed(QProcess* process, const QByteArray& line, QByteArray& output) {
    return testwait::until(
        [&] {
          output += process->readAllStandardOutput();
          return output.contains(line);
        },
        60000);
  }

  // Members are destroyed in reverse order, so the folders declared first outlive the channel
  // whose socket lies in them.
  QTemporaryDir runtime;
  QTemporaryDir work;
  testing::ScopedEnvironment environment;
  InstanceChannel channel;
  QList<QList<OpenItem>> events;
  QList<QProcess*> processes;
};

// Sends `bytes` on a fresh connection; answers what came back before the
// server closed it (or nothing after a while).
QByteArray sendRaw(const QByteArray& bytes) {
  QLocalSocket socket;
  socket.connectToServer(InstanceChannel::socketPath());
  // Blocking is fine here: the connection completes in the listen queue before the server's event
  // loop accepts it. The text returned on failure keeps a failed connection from passing as an
  // unanswered message.
  if (!socket.waitForConnected(30000)) return "not connected";
  socket.write(bytes);
  socket.flush();
  QByteArray answer;
  // Reads before it looks at the state, so an answer that arrives together with the close is kept.
  // Running out of time also gives an empty result.
  testwait::until(
      [&] {
        answer += socket.readAll();
        return socket.state() == QLocalSocket::UnconnectedState || !answer.isEmpty();
      },
      30000);
  return answer;
}

// Puts the length before the body: framed("{}") gives the bytes 00 00 00 02 and then the two
// braces. A given `length` replaces the true one, so a header can announce more than follows.
QByteArray framed(const QByteArray& body, std::optional<quint32> length = std::nullopt) {
  QByteArray header(4, '\0');
  qToBigEndian<quint32>(length.value_or(static_cast<quint32>(body.size())), header.data());
  return header + body;
}

TEST_F(InstanceChannelTest, ALaterLaunchForwardsItsArgumentsAsOneEventInOrder) {
  ASSERT_EQ(channel.claim({}).claim, InstanceChannel::Claim::instance);
  // Qt's permission flags use one hex digit per class: 0x0070 is the group and 0x0007 the others.
  // A result of zero means only the owner can enter the folder.
  EXPECT_EQ(QFileInfo(InstanceChannel::socketFolder()).permissions() & 0x0077, 0);
  ASSERT_TRUE(QDir(work.path()).mkdir(QStringLiteral("folder")));
  const QString note = work.filePath(QStringLiteral("a b.md"));
  QFile file(note);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  // The space in the name becomes %20 in the URI, so the expected item below is right only if the
  // URI was decoded on the way.
  const QString uri = QUrl::fromLocalFile(note).toString(QUrl::FullyEncoded);
  ASSERT_TRUE(uri.endsWith(QLatin1String("a%20b.md")));

  // One argument of each kind: a relative name with no file behind it, a file URI, a folder and a
  // web address.
  QProcess* later = start({QStringLiteral("notes.md"), uri, work.filePath(QStringLiteral("folder")),
                           QStringLiteral("https://example.com/page")});
  // The helper waits for this process to acknowledge. A plain waitForFinished would stop the event
  // loop and leave the helper without its answer.
  ASSERT_TRUE(finished(later)) << later->readAllStandardError().constData();
  EXPECT_EQ(later->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(later->exitCode(), 0) << later->readAllStandardError().constData();
  ASSERT_EQ(events.size(), 1);
  // The relative name arrives absolute, resolved against the helper's working folder rather than
  // this process's. The web address is not dropped but keeps its place and its text.
  EXPECT_EQ(events.first(),
            (QList<OpenItem>{OpenItem::file(work.filePath(QStringLiteral("notes.md"))), OpenItem::file(note),
                             OpenItem::file(work.filePath(QStringLiteral("folder"))),
                             OpenItem::unusable(QStringLiteral("https://example.com/page"))}));

  // Without arguments: the reopen event.
  QProcess* reopen = start({});
  ASSERT_TRUE(finished(reopen));
  EXPECT_EQ(reopen->exitCode(), 0);
  // An empty list counts as an event of its own, so the count goes from 1 to 2.
  ASSERT_EQ(events.size(), 2);
  EXPECT_TRUE(events.last().isEmpty());
}

TEST_F(InstanceChannelTest, ALaunchAfterTheInstanceWasKilledBecomesTheInstance) {
  QProcess* first = start({QStringLiteral("--claim")});
  QByteArray output;
  ASSERT_TRUE(printed(first, "listening\n", output)) << first->readAllStandardError().constData();
  // On Unix, kill() sends SIGKILL, which leaves the helper no chance to remove its socket file.
  first->kill();
  ASSERT_TRUE(first->waitForFinished(30000));
  ASSERT_TRUE(QFileInfo::exists(InstanceChannel::socketPath()));  // stale

  // The socket file exists but nobody listens behind it, so its presence alone must not be taken
  // for a running instance.
  const InstanceChannel::ClaimResult result = channel.claim({OpenItem::file(QStringLiteral("/tmp"))});
  EXPECT_EQ(result.claim, InstanceChannel::Claim::instance) << result.message.toStdString();
  EXPECT_TRUE(channel.isListening());
  EXPECT_TRUE(events.isEmpty());  // the launch's own items are its own launch event, not a forwarded one
}

TEST_F(InstanceChannelTest, TwoLaunchesAtTheSameMomentEndWithOneInstance) {
  QProcess* one = start({QStringLiteral("--claim"), QStringLiteral("one.md")});
  QProcess* two = start({QStringLiteral("--claim"), QStringLiteral("two.md")});
  // One forwards and exits 0; the other listens and prints the forwarded event.
  ASSERT_TRUE(testwait::until(
      [&] { return one->state() == QProcess::NotRunning || two->state() == QProcess::NotRunning; }, 60000));
  // Either launch may win, so the roles are read from the outcome. Had both ended, `one` would be
  // taken as the forwarder and the last expectation would fail, as `two` would not be running.
  QProcess* forwarder = one->state() == QProcess::NotRunning ? one : two;
  QProcess* instance = forwarder == one ? two : one;
  EXPECT_EQ(forwarder->exitCode(), 0) << forwarder->readAllStandardError().constData();
  const QString forwardedName = forwarder == one ? QStringLiteral("one.md") : QStringLiteral("two.md");
  QByteArray output;
  // The helper prints an event as a bracketed list of quoted paths, here the forwarder's single
  // argument made absolute.
  const QByteArray expected = "[\"" + work.filePath(forwardedName).toUtf8() + "\"]\n";
  EXPECT_TRUE(printed(instance, expected, output)) << output.constData();
  EXPECT_TRUE(output.startsWith("listening\n")) << output.constData();
  EXPECT_EQ(instance->state(), QProcess::Running);
}

TEST_F(InstanceChannelTest, MalformedMessagesDeliverNothingAndTheServerKeepsServing) {
  ASSERT_EQ(channel.claim({}).claim, InstanceChannel::Claim::instance);
  // One byte past the limit, sent with its true length, so the size itself is what gets refused.
  const QByteArray tooLong(InstanceChannel::maximumMessageSize + 1, ' ');
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"over 1 MiB", framed(tooLong)},
      {"a length over 1 MiB", framed("{}", 0xFFFFFFFFu)},
      {"not JSON", framed("not json")},
      {"no paths", framed("{\"files\":[]}")},
      {"paths not texts", framed("{\"paths\":[1]}")},
  };
  // All cases go to the same server, one after another, so a case that broke it would show in the
  // valid message after the loop.
  for (const auto& each : cases) {
    EXPECT_EQ(sendRaw(each.bytes), QByteArray()) << each.name;
    EXPECT_TRUE(events.isEmpty()) << each.name;
  }
  // The single byte is the acknowledgement. The path need not exist: the channel delivers names
  // and does not look at the disk for them.
  EXPECT_EQ(sendRaw(framed("{\"paths\":[\"/x.md\"]}")), QByteArray("\x01"));
  EXPECT_EQ(events, (QList<QList<OpenItem>>{{OpenItem::file(QStringLiteral("/x.md"))}}));
}

TEST_F(InstanceChannelTest, APeerOfAnotherUserIsClosedUnanswered) {
  if (::getuid() != 0) GTEST_SKIP() << "needs root to become another user";
  ASSERT_EQ(channel.claim({}).claim, InstanceChannel::Claim::instance);
  // Let the other user reach the socket, so that only the server's own check stands.
  ASSERT_TRUE(QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                        QFileDevice::ExeOwner | QFileDevice::ExeOther));
  // Others get only the execute bit, which is enough to pass through a folder to a known name
  // without listing it.
  ASSERT_TRUE(QFile::setPermissions(InstanceChannel::socketFolder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                         QFileDevice::ExeOwner |
                                                                         QFileDevice::ExeOther));
  // Connecting to a Unix socket needs write permission on the socket file.
  ASSERT_EQ(::chmod(QFile::encodeName(InstanceChannel::socketPath()).constData(), 0777), 0);

  // Message and path are built before the fork, because allocating memory in the child would not
  // be async-signal-safe.
  const QByteArray message = framed("{\"paths\":[\"/x.md\"]}");
  const QByteArray path = QFile::encodeName(InstanceChannel::socketPath());
  const pid_t child = ::fork();
  // The child gives up its group before its user: once it is no longer root, setgid would fail.
  // Its exit codes 3, 4 and 5 mean that the attempt itself did not work, so they cannot be
  // mistaken for a refusal.
  if (child == 0) {
    // Only async-signal-safe calls from here on. 0: acknowledged, 1: closed
    // unanswered (also when the server closed before the message was written).
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(4);
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The copy stops one byte short of the field, and the zeroed structure then supplies the
    // terminating null.
    std::memcpy(address.sun_path, path.constData(), std::min<size_t>(path.size(), sizeof address.sun_path - 1));
    if (::connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) ::_exit(3);
    // MSG_NOSIGNAL turns a write to a closed connection into an error. SIGPIPE would end the child
    // without an exit code.
    if (::send(descriptor, message.constData(), size_t(message.size()), MSG_NOSIGNAL) != message.size()) ::_exit(1);
    pollfd readable{descriptor, POLLIN, 0};
    // Wakes for data and for a close alike. Ten seconds with neither give 5, so a server that
    // merely stays silent does not count as one that closed.
    if (::poll(&readable, 1, 10000) <= 0) ::_exit(5);
    char answer = 0;
    ::_exit(::read(descriptor, &answer, 1) == 1 ? 0 : 1);
  }
  ASSERT_GT(child, 0);
  int status = 0;
  bool reaped = false;
  // Polls with WNOHANG because the server must run in this process while the child waits for it.
  // Once `reaped` is set, waitpid is not called again for a child that is already gone.
  ASSERT_TRUE(testwait::until([&] { return reaped || (reaped = ::waitpid(child, &status, WNOHANG) == child); }, 60000));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_TRUE(events.isEmpty());
  // The instance still serves its own user.
  EXPECT_EQ(sendRaw(framed("{\"paths\":[]}")), QByteArray("\x01"));
  EXPECT_EQ(events, (QList<QList<OpenItem>>{{}}));
}

TEST_F(InstanceChannelTest, AnInstanceThatNeverAnswersMakesTheLaunchFail) {
  // Something of this user accepts connections but never answers.
  ASSERT_TRUE(QDir().mkpath(InstanceChannel::socketFolder()));
  QLocalServer silent;
  ASSERT_TRUE(silent.listen(InstanceChannel::socketPath()));
  QProcess* later = start({QStringLiteral("--claim"), QStringLiteral("notes.md")});
  ASSERT_TRUE(finished(later));
  // The launch must neither take over the socket nor report success, since its file reached
  // nobody. It ends with 1 and says why on standard error.
  EXPECT_EQ(later->exitCode(), 1);
  EXPECT_FALSE(later->readAllStandardError().isEmpty());
}

}  // namespace
}  // namespace nv
