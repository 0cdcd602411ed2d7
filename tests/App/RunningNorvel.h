// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The built norvel program run as a user runs it, for tests on a real X
// server: started on the test's display with a temporary HOME and XDG
// folders, found by its window's title, driven through xdotool and killed
// with SIGKILL. Every wait is bounded.
#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <optional>

#include "tests/support/EventLoopWait.h"

namespace nv::testing {

class RunningNorvel {
 public:
  // The program the build makes, when it is there.
  static std::optional<QString> program() {
#ifdef NORVEL_PROGRAM
    const QString path = QStringLiteral(NORVEL_PROGRAM);
    if (QFileInfo(path).isExecutable()) return path;
#endif
    return std::nullopt;
  }
  static bool hasXdotool() { return !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(); }

  // `home` holds HOME and the XDG folders; it must exist.
  RunningNorvel(QString program, QString home) : program_(std::move(program)), home_(std::move(home)) {}
  ~RunningNorvel() { kill(); }
  RunningNorvel(const RunningNorvel&) = delete;
  RunningNorvel& operator=(const RunningNorvel&) = delete;

  bool start(const QStringList& arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home_);
    const QDir home(home_);
    for (const auto& [name, folder] :
         {std::pair{"XDG_CONFIG_HOME", ".config"}, std::pair{"XDG_DATA_HOME", ".local/share"},
          std::pair{"XDG_CACHE_HOME", ".cache"}, std::pair{"XDG_STATE_HOME", ".local/state"}}) {
      home.mkpath(QLatin1String(folder));
      environment.insert(QLatin1String(name), home.filePath(QLatin1String(folder)));
    }
    // A runtime folder of its own: with the shared default, this launch would
    // hand the note to any other norvel of this user and exit.
    home.mkpath(QStringLiteral(".runtime"));
    QFile::setPermissions(home.filePath(QStringLiteral(".runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral(".runtime")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    process_.setProcessEnvironment(environment);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.start(program_, arguments);
    return process_.waitForStarted(10000);
  }
  bool isRunning() const { return process_.state() != QProcess::NotRunning; }

  // The X id of its visible window whose title starts with `title`, once it shows.
  std::optional<QString> waitForWindow(const QString& title, int timeoutMs = 60000) {
    QProcess search;
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                  QStringLiteral("--pid"), QString::number(process_.processId()), QStringLiteral("--name"),
                  QStringLiteral("^") + QRegularExpression::escape(title)});
    if (!search.waitForStarted(5000)) return std::nullopt;
    testwait::until([&] { return search.state() == QProcess::NotRunning || !isRunning(); }, timeoutMs);
    if (search.state() != QProcess::NotRunning) {
      search.kill();
      search.waitForFinished();
      return std::nullopt;
    }
    const QStringList ids = QString::fromLatin1(search.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    if (ids.isEmpty()) return std::nullopt;
    window_ = ids.first();
    return window_;
  }

  // How many visible windows it shows now (an alert is one of its own).
  int visibleWindows() const {
    QProcess search;
    search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                             QStringLiteral("--pid"), QString::number(process_.processId())});
    if (!search.waitForFinished(10000)) return -1;
    return int(QString::fromLatin1(search.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts).size());
  }

  // Gives its window the keyboard and clicks at (x, y) inside it.
  bool clickInWindow(int x, int y) const {
    return xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window_}) &&
           xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window_, QString::number(x),
                    QString::number(y), QStringLiteral("click"), QStringLiteral("1")});
  }
  // Presses `keys` (xdotool's names, "ctrl+End").
  bool key(const QString& keys) const {
    return xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window_}) &&
           xdotool({QStringLiteral("key"), keys});
  }

  // Waits until it has handled the keys typed so far: its main thread and
  // its X event reader have both slept (state S in /proc) through `quietMs`
  // in a row. On a loaded machine a program can still be working through
  // keys that xdotool finished sending long before.
  bool waitForInput(int quietMs = 300, int timeoutMs = 60000) const {
    // A request the X server answers only after it has handled the keys
    // already sent and written them to the program's connection.
    if (!xdotool({QStringLiteral("getwindowname"), window_})) return false;
    const QString task = QStringLiteral("/proc/%1/task").arg(process_.processId());
    auto sleeping = [&] {
      int threads = 0;
      for (const QString& id : QDir(task).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(task + u'/' + id + QStringLiteral("/comm"));
        const bool main = id == QString::number(process_.processId());
        if (!main && !(name.open(QIODevice::ReadOnly) && name.readAll().startsWith("QXcbEventQueue"))) continue;
        if (threadState(task + u'/' + id) != 'S') return false;
        ++threads;
      }
      return threads == 2;
    };
    QElapsedTimer quiet;
    quiet.start();
    return testwait::until(
        [&] {
          if (!sleeping()) quiet.restart();
          return quiet.elapsed() >= quietMs;
        },
        timeoutMs);
  }

  // Types `text` into its window, `delayMs` between keys.
  bool type(const QString& text, int delayMs = 30) const {
    return xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window_}) &&
           xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QString::number(delayMs), QStringLiteral("--"),
                    text});
  }
  // Sends `signal`; true once the process has ended by itself within `timeoutMs`.
  bool signalAndWait(int signal, int timeoutMs) {
    if (process_.state() == QProcess::NotRunning) return false;
    ::kill(pid_t(process_.processId()), signal);
    return waitForExit(timeoutMs);
  }
  bool waitForExit(int timeoutMs) {
    testwait::until([&] { return process_.state() == QProcess::NotRunning; }, timeoutMs);
    return process_.state() == QProcess::NotRunning;
  }
  // After it ended: whether it ended normally, with status 0.
  bool exitedCleanly() const { return process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0; }

  // Stops every thread of the process (SIGSTOP) and waits until each is
  // stopped, so that nothing it does can come between the caller's next
  // steps; `resume` lets it go on.
  bool pause() const {
    if (process_.state() == QProcess::NotRunning) return false;
    ::kill(pid_t(process_.processId()), SIGSTOP);
    const QString task = QStringLiteral("/proc/%1/task").arg(process_.processId());
    return testwait::until(
        [&] {
          for (const QString& id : QDir(task).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const char state = threadState(task + u'/' + id);
            if (state != 'T' && state != 0) return false;  // 0: a thread that ended
          }
          return true;
        },
        10000);
  }
  void resume() const { ::kill(pid_t(process_.processId()), SIGCONT); }
  // Sends `signal` and returns at once.
  void signal(int signal) const {
    if (process_.state() != QProcess::NotRunning) ::kill(pid_t(process_.processId()), signal);
  }

  // SIGKILL, then waits for the process to be gone.
  void kill() {
    if (process_.state() == QProcess::NotRunning) return;
    ::kill(pid_t(process_.processId()), SIGKILL);
    process_.waitForFinished(10000);
  }

  const QString& window() const { return window_; }

  // How many inotify instances it holds now (its directory watchers).
  int inotifyInstances() const {
    const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(process_.processId()));
    int count = 0;
    for (const QFileInfo& entry : descriptors.entryInfoList(QDir::System | QDir::NoDotAndDotDot))
      if (entry.symLinkTarget().endsWith(QLatin1String("anon_inode:inotify"))) ++count;
    return count;
  }

  // The title its window shows now; empty when xdotool cannot tell.
  QString windowTitle() const {
    QProcess process;
    process.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), window_});
    if (!process.waitForStarted(5000)) return {};
    testwait::until([&] { return process.state() == QProcess::NotRunning; }, 10000);
    if (process.state() != QProcess::NotRunning) {
      process.kill();
      process.waitForFinished();
      return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
  }
  // Waits up to `timeoutMs` for its window's title to contain `part`.
  bool waitForTitleContaining(const QString& part, int timeoutMs) const {
    return testwait::until([&] { return windowTitle().contains(part); }, timeoutMs);
  }

  // Runs xdotool to its end, while the event loop runs.
  // A thread's state letter from its /proc folder ("pid (name) S …": the
  // state follows the name's closing parenthesis); 0 once it is gone.
  static char threadState(const QString& folder) {
    QFile stat(folder + QStringLiteral("/stat"));
    if (!stat.open(QIODevice::ReadOnly)) return 0;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || close + 2 >= line.size() ? 0 : line.at(close + 2);
  }

  static bool xdotool(const QStringList& arguments, int timeoutMs = 30000) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForStarted(5000)) return false;
    testwait::until([&] { return process.state() == QProcess::NotRunning; }, timeoutMs);
    return process.state() == QProcess::NotRunning && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
  }

 private:
  QString program_;
  QString home_;
  QProcess process_;
  QString window_;
};

}  // namespace nv::testing
