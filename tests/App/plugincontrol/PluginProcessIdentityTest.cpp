// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <array>
#include <cerrno>
#include <memory>
#include <vector>

#include "App/plugincontrol/PluginProcessIdentity.h"
#include "App/plugincontrol/RunnerCodeRequirement.h"

// Checks how a process is tied to the plugin runner before it may be killed. The requirement
// string, the stat line and the executable link are parsed on their own first. Then
// PluginProcessIdentity is built over a FakeInspector whose readings the tests alter, and last
// over a real child, a copy of sleep reached through a pidfd. An identity reads its inspector
// again whenever it is questioned, so changing the readings or the child after make is what drives
// the later checks.
extern char** environ;

namespace nv {
namespace {

using platform::posix::UniqueFd;

// Dereferences without a check, so this identifier must keep to the characters the builder
// accepts. The team is left to its default, which the parse test below expects to be
// ownTeamIdentifier().
QString runnerRequirement() { return *runnerCodeRequirement(QStringLiteral("app.norvel.test.pluginrunner")); }

TEST(RunnerCodeRequirement, NamesTheIdentifierAndTeamWhenBothAreMadeOfTheAllowedCharacters) {
  const std::optional<QString> team = QStringLiteral("T-1.a");
  EXPECT_EQ(runnerCodeRequirement(QStringLiteral("app.norvel-x.pluginrunner"), team),
            QStringLiteral("identifier \"app.norvel-x.pluginrunner\" and team \"T-1.a\""));
  // One fault for each identifier: a space, an underscore, a non-ASCII letter, no characters. The
  // team is valid throughout, so only the identifier can cause the refusal.
  for (const QString& identifier :
       {QStringLiteral("app norvel"), QStringLiteral("app_norvel"), QStringLiteral("app.norvél"), QString()})
    EXPECT_EQ(runnerCodeRequirement(identifier, team), std::nullopt) << identifier.toStdString();
  // An absent team, an empty one and one with a refused character give no requirement at all,
  // rather than one that names the identifier alone.
  for (const std::optional<QString>& badTeam :
       {std::optional<QString>(), std::optional<QString>(QString()), std::optional<QString>(QStringLiteral("_"))})
    EXPECT_EQ(runnerCodeRequirement(QStringLiteral("app.norvel"), badTeam), std::nullopt);

  // Round trip: the parser must return the same two parts the builder put in.
  const std::optional<RunnerRequirementParts> parts = parseRunnerCodeRequirement(runnerRequirement());
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->identifier, QStringLiteral("app.norvel.test.pluginrunner"));
  EXPECT_EQ(parts->team, ownTeamIdentifier());
  // The quoting is well formed here; the space inside the identifier is what makes the parser
  // refuse.
  EXPECT_FALSE(parseRunnerCodeRequirement(QStringLiteral("identifier \"a b\" and team \"t\"")));
}

TEST(ProcessInspector, ReadsTheStatAfterTheLastParenthesisAndRefusesDeletedExecutables) {
  // Fields 3 to 22 after a command name holding ") (".
  const QByteArray fields = " S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 4242";
  // The command name itself holds parentheses and spaces, so counting from the first ")" would
  // shift every field. After the last ")" come S as field 3, the numbers 1 to 18 as fields 4 to
  // 21, and 4242 as field 22, the start time.
  const std::optional<ProcessStat> stat = ProcessInspector::parseStat("77 (a) (b) c)" + fields);
  ASSERT_TRUE(stat);
  EXPECT_EQ(stat->state, 'S');
  EXPECT_EQ(stat->startTime, 4242u);
  // Cutting at the last space drops field 22. The line must then be refused, not read with 18 as
  // its start time.
  EXPECT_FALSE(ProcessInspector::parseStat("77 (a)" + fields.left(fields.lastIndexOf(' '))));
  EXPECT_FALSE(ProcessInspector::parseStat("no parenthesis" + fields));
  EXPECT_TRUE((ProcessStat{'Z', 0}).isZombie());
  EXPECT_TRUE((ProcessStat{'X', 0}).isZombie());

  EXPECT_EQ(ProcessInspector::executablePathFromLink("/opt/norvel/runner"), QStringLiteral("/opt/norvel/runner"));
  // Linux adds " (deleted)" to the link's target once the file is unlinked, so the suffix means
  // the path no longer names the running file.
  EXPECT_EQ(ProcessInspector::executablePathFromLink("/opt/norvel/runner (deleted)"), std::nullopt);
  EXPECT_EQ(ProcessInspector::executablePathFromLink(""), std::nullopt);
}

// A process as the table describes it; stat readings are used in turn, the
// last one repeating.
class FakeInspector final : public ProcessInspector {
 public:
  // With two readings the calls return entries 0, 1, 1 and so on. The empty check must come first,
  // because size() - 1 would wrap around. Replacing stats does not reset statReads, so a list
  // swapped in later gives a certain answer only if it has one entry.
  std::optional<ProcessStat> processStat(pid_t) const override {
    if (stats.empty()) return std::nullopt;
    const std::optional<ProcessStat> stat = stats[std::min(statReads, stats.size() - 1)];
    ++statReads;
    return stat;
  }
  std::optional<QString> processExecutablePath(pid_t) const override { return path; }
  std::optional<quint64> residentSize(pid_t) const override { return 4096; }
  std::optional<std::array<uid_t, 4>> processUserIDs(pid_t) const override { return uids; }
  std::optional<struct stat> executableFile(pid_t) const override { return file; }
  // Holds an errno value, with 0 meaning that the process can be signalled.
  int probe(pid_t) const override { return probeError; }
  // Only counts, so a test can tell a refusal made before the signal from one made after it.
  bool sendKill(pid_t, int) const override {
    ++kills;
    return true;
  }

  std::vector<std::optional<ProcessStat>> stats{ProcessStat{'S', 100}};
  std::optional<QString> path = QStringLiteral("/usr/libexec/norvel/norvel-plugin-runner");
  std::array<uid_t, 4> uids{getuid(), getuid(), getuid(), getuid()};
  std::optional<struct stat> file = regularFile();
  int probeError = 0;
  mutable std::size_t statReads = 0;
  mutable int kills = 0;

  // The baseline that is accepted: a regular file owned by this user and writable by its owner
  // alone. Cases change one property of it at a time.
  static struct stat regularFile() {
    struct stat file {};
    file.st_mode = S_IFREG | 0755;
    file.st_uid = getuid();
    return file;
  }
};

// FakeInspector ignores the pid, so no such process is needed. The number must only differ from 0,
// 1 and this process's own pid, which make refuses.
constexpr pid_t fakePid = 4000000;

TEST(PluginProcessIdentity, RefusesAProcessThatIsNotProvablyOurRunner) {
  struct Case {
    const char* name;
    std::function<void(FakeInspector&)> change;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"our runner", [](FakeInspector&) {}, true},
      {"start time read differently the second time",
       [](FakeInspector& p) {
         // A start time of 100 and then 101 is what a pid reused between the two readings would
         // show, so make has to compare them.
         p.stats = {ProcessStat{'S', 100}, ProcessStat{'S', 101}};
       },
       false},
      {"unreadable stat", [](FakeInspector& p) { p.stats = {std::nullopt}; }, false},
      {"zombie",
       [](FakeInspector& p) {
         // The start time stays at 100, so the state alone must cause the refusal.
         p.stats = {ProcessStat{'Z', 100}};
       },
       false},
      {"another executable", [](FakeInspector& p) { p.path = QStringLiteral("/tmp/runner"); }, false},
      {"deleted executable", [](FakeInspector& p) { p.path.reset(); }, false},
      {"one uid differs", [](FakeInspector& p) { p.uids[2] = getuid() + 1; }, false},
      {"group-writable executable", [](FakeInspector& p) { p.file->st_mode |= S_IWGRP; }, false},
      {"executable of another user", [](FakeInspector& p) { p.file->st_uid = getuid() + 1; }, false},
      {"not a regular file", [](FakeInspector& p) { p.file->st_mode = S_IFDIR | 0755; }, false},
  };
  for (const Case& c : cases) {
    // A fresh inspector for each case keeps one change, and the count of stat readings, from
    // reaching the next.
    FakeInspector inspector;
    c.change(inspector);
    const auto identity = PluginProcessIdentity::make(
        fakePid, QStringLiteral("/usr/libexec/norvel/norvel-plugin-runner"), runnerRequirement(), {}, inspector);
    EXPECT_EQ(identity.has_value(), c.accepted) << c.name;
  }
  // The process is acceptable from here on; first the requirement and then the pid is what must be
  // refused. This one has no team clause.
  FakeInspector inspector;
  EXPECT_FALSE(
      PluginProcessIdentity::make(fakePid, *inspector.path, QStringLiteral("identifier \"x\""), {}, inspector));
  // Well formed, but made for a team other than this program's own.
  EXPECT_FALSE(PluginProcessIdentity::make(fakePid, *inspector.path,
                                           *runnerCodeRequirement(QStringLiteral("x"), QStringLiteral("other-team")),
                                           {}, inspector));
  // To kill(), pid 0 means the caller's whole process group, and pid 1 is init. These are refused
  // although the fake readings would pass.
  for (pid_t pid : {pid_t(0), pid_t(1), getpid()})
    EXPECT_FALSE(PluginProcessIdentity::make(pid, *inspector.path, runnerRequirement(), {}, inspector)) << pid;
}

TEST(PluginProcessIdentity, GoneAndTerminateCheckTheProcessAgain) {
  FakeInspector inspector;
  const auto identity = PluginProcessIdentity::make(fakePid, *inspector.path, runnerRequirement(), {}, inspector);
  ASSERT_TRUE(identity);
  EXPECT_EQ(identity->startTime(), 100u);
  EXPECT_FALSE(identity->isGone());
  EXPECT_EQ(identity->residentSize(), 4096u);

  // No stat: gone only when no such process exists.
  inspector.stats = {std::nullopt};
  // EPERM means that a process exists but may not be signalled, so an unreadable stat does not
  // count as gone. Only ESRCH settles it.
  inspector.probeError = EPERM;
  EXPECT_FALSE(identity->isGone());
  inspector.probeError = ESRCH;
  EXPECT_TRUE(identity->isGone());
  // Something runs under the pid, but it started at 101 and not 100, so the process first
  // identified has ended.
  inspector.stats = {ProcessStat{'S', 101}};
  EXPECT_TRUE(identity->isGone());
  inspector.stats = {ProcessStat{'Z', 100}};
  EXPECT_TRUE(identity->isGone());
  // The zombie reading is still in place, and it is the reason for this refusal: the argument 0 is
  // accepted below once the process is alive again.
  EXPECT_FALSE(identity->terminate(0));

  inspector.stats = {ProcessStat{'S', 100}};
  // A pid other than 0 must equal the identity's own.
  EXPECT_FALSE(identity->terminate(fakePid + 1));
  inspector.path = QStringLiteral("/tmp/elsewhere");
  EXPECT_FALSE(identity->terminate(fakePid));
  // The refusals above must come before sendKill, not from its result.
  EXPECT_EQ(inspector.kills, 0);
  inspector.path = identity->executable();
  EXPECT_TRUE(identity->terminate(fakePid));
  EXPECT_TRUE(identity->terminate(0));
  EXPECT_EQ(inspector.kills, 2);
}

// A copy of the system's sleep, started as our runner would be.
class CopiedSleep {
 public:
  explicit CopiedSleep(const QString& path) : path_(path) {
    const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
    // The chain stops at the first failure and leaves copied_ false. The permissions are set
    // outright because group write access would make the identity refuse the file.
    copied_ = !sleep.isEmpty() && QFile::copy(sleep, path) &&
              QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                              QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
  }
  bool copied() const { return copied_; }
  const QString& path() const { return path_; }

 private:
  QString path_;
  bool copied_ = false;
};

// Owns one child. The identity shares its pidfd, and the destructor kills and reaps the child
// unless reap() has already done so, which keeps a failed assertion from leaving it behind.
class StartedProcess {
 public:
  explicit StartedProcess(const QString& executable) {
    const QByteArray path = QFile::encodeName(executable);
    char seconds[] = "30";
    char* argv[] = {const_cast<char*>(path.constData()), seconds, nullptr};
    // pid_ is set back to 0 on failure so that the destructor signals nothing. pidfd_ stays null
    // then, so callers check pid() before they use pidfd().
    if (posix_spawn(&pid_, path.constData(), nullptr, nullptr, argv, environ) != 0) {
      pid_ = 0;
      return;
    }
    pidfd_ = std::make_shared<UniqueFd>(int(syscall(SYS_pidfd_open, pid_, 0)));
  }
  ~StartedProcess() {
    // Once reaped, the pid may belong to another process, so it must not be signalled again.
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      reap();
    }
  }
  pid_t pid() const { return pid_; }
  const PluginProcessIdentity::Pidfd& pidfd() const { return pidfd_; }
  // Meaningful only after reap(), which fills status_. Asking for SIGKILL tells a killed child
  // from one whose sleep ran out.
  bool exitedBySignal() const { return reaped_ && WIFSIGNALED(status_) && WTERMSIG(status_) == SIGKILL; }
  void reap() { reaped_ = waitpid(pid_, &status_, 0) == pid_; }
  // Waits (at most two seconds) until the pidfd reports the exit.
  bool waitForExit() const {
    // A pidfd becomes readable when the process exits, without reaping it, so the child is still a
    // zombie afterwards.
    pollfd entry{pidfd_->get(), POLLIN, 0};
    return poll(&entry, 1, 2000) == 1;
  }

 private:
  pid_t pid_ = 0;
  PluginProcessIdentity::Pidfd pidfd_;
  bool reaped_ = false;
  int status_ = 0;
};

// The pids of this process's children, from every thread's list.
QStringList childrenOfThisProcess() {
  QStringList children;
  for (const QString& thread : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile list(QStringLiteral("/proc/self/task/%1/children").arg(thread));
    // A list that cannot be opened, such as that of a thread that has just ended, adds nothing.
    if (list.open(QIODevice::ReadOnly))
      children += QString::fromLatin1(list.readAll()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
  }
  return children;
}

TEST(PluginProcessIdentity, ARealRunnerIsAcceptedAndKilledThroughItsPidfd) {
  QTemporaryDir folder;
  const CopiedSleep runner(folder.filePath(QStringLiteral("norvel-plugin-runner")));
  ASSERT_TRUE(runner.copied());
  StartedProcess process(runner.path());
  ASSERT_GT(process.pid(), 0);
  ASSERT_TRUE(process.pidfd()->valid());

  const auto identity = PluginProcessIdentity::make(process.pid(), runner.path(), runnerRequirement(), process.pidfd());
  ASSERT_TRUE(identity);
  EXPECT_EQ(identity->startTime(), ProcessInspector::system().processStat(process.pid())->startTime);
  EXPECT_GT(identity->residentSize().value_or(0), 0u);
  EXPECT_FALSE(identity->isGone());

  EXPECT_TRUE(identity->terminate(process.pid()));
  ASSERT_TRUE(process.waitForExit());
  // The child has exited but is not reaped, so this covers the zombie state; the same check after
  // reap() covers a pid with no process.
  EXPECT_TRUE(identity->isGone());
  process.reap();
  EXPECT_TRUE(process.exitedBySignal());
  EXPECT_TRUE(identity->isGone());
  // After reaping, the pid is free for reuse, so terminate must refuse it.
  EXPECT_FALSE(identity->terminate(process.pid()));
  EXPECT_EQ(childrenOfThisProcess(), QStringList());
}

TEST(PluginProcessIdentity, ARealProcessThatIsNotProvablyOursGetsNoIdentity) {
  QTemporaryDir folder;
  const CopiedSleep runner(folder.filePath(QStringLiteral("norvel-plugin-runner")));
  const CopiedSleep twin(folder.filePath(QStringLiteral("twin")));
  ASSERT_TRUE(runner.copied() && twin.copied());
  StartedProcess process(runner.path());
  ASSERT_GT(process.pid(), 0);
  // Builds a new identity on each call, so every check sees the file as it is at that moment. Only
  // the expected path varies.
  const auto accepted = [&](const QString& executable) {
    return PluginProcessIdentity::make(process.pid(), executable, runnerRequirement(), process.pidfd()).has_value();
  };
  ASSERT_TRUE(accepted(runner.path()));
  // An identical file at another path is not the one running.
  EXPECT_FALSE(accepted(twin.path()));
  // The process started while the file was acceptable; the group write bit added since must still
  // count.
  QFile::setPermissions(runner.path(), QFile::permissions(runner.path()) | QFile::WriteGroup);
  EXPECT_FALSE(accepted(runner.path()));
  QFile::remove(runner.path());
  EXPECT_FALSE(accepted(runner.path()));
}

}  // namespace
}  // namespace nv
