// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/shell/Relaunch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <memory>

#include "App/shell/QuitController.h"
#include "Platform/runtime/MainThread.h"

namespace nv {

namespace {

// Filled by `noteLaunchCommand` and read by `relaunchIfRequested`. Until it is filled the program
// is empty, which the latter treats as unknown and starts nothing.
LaunchCommand& notedCommand() {
  static LaunchCommand command;
  return command;
}

// An empty `start` stands for the detached launcher, chosen only when the relaunch happens.
RelaunchLauncher& launcher() {
  static RelaunchLauncher current;
  return current;
}

RelaunchQuit& relaunchQuit() {
  static RelaunchQuit current;
  return current;
}

bool& requested() {
  static bool flag = false;
  return flag;
}

// The running executable as an absolute path: the kernel's answer, else
// argv[0] taken against the working folder or looked up in PATH.
QString absoluteProgram(const QString& argv0, const QString& workingDirectory) {
  // When the binary was replaced or deleted while running, as an update does, Linux adds "
  // (deleted)" to the link's target. The executable check then fails and argv[0] decides.
  const QString running = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
  if (!running.isEmpty() && QFileInfo(running).isExecutable()) return running;
  // For example, "./bin/app" started in /home/u becomes /home/u/bin/app.
  if (argv0.contains(u'/')) return QDir::cleanPath(QDir(workingDirectory).absoluteFilePath(argv0));
  const QString found = QStandardPaths::findExecutable(argv0);
  return found.isEmpty() ? argv0 : found;
}

}  // namespace

// Needs to run before the working folder changes and before the Qt application object is made,
// since that object takes the options it knows out of `argv`.
void noteLaunchCommand(int argc, char** argv) {
  LaunchCommand command;
  command.workingDirectory = QDir::currentPath();
  const QString argv0 = argc > 0 ? QString::fromLocal8Bit(argv[0]) : QString();
  // Inside an AppImage the running executable sits on a mount that goes away with the process, so
  // the image file itself is what can be started again.
  const QString appImage = qEnvironmentVariable("APPIMAGE");
  command.program = appImage.isEmpty() ? absoluteProgram(argv0, command.workingDirectory) : appImage;
  for (int i = 1; i < argc; ++i) command.arguments.append(QString::fromLocal8Bit(argv[i]));
  notedCommand() = std::move(command);
}

const LaunchCommand& launchCommand() { return notedCommand(); }

RelaunchLauncher RelaunchLauncher::detached() {
  return {[](const QString& program, const QStringList& arguments, const QString& workingDirectory) {
    return QProcess::startDetached(program, arguments, workingDirectory);
  }};
}

void setRelaunchLauncher(RelaunchLauncher replacement) { launcher() = std::move(replacement); }

// Listens for the end of one quit only. The connection is kept in a shared pointer so that the
// lambda can disconnect itself when it fires.
RelaunchQuit RelaunchQuit::controller() {
  return {[](std::function<void(bool)> ended) {
    QuitController& quit = QuitController::shared();
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(&quit, &QuitController::quitEnded, &quit,
                                   [connection, ended = std::move(ended)](bool terminating) {
                                     QObject::disconnect(*connection);
                                     ended(terminating);
                                   });
    // Comes after the connect because the quit can end inside this call, for instance when there
    // is nothing to review, and its signal would otherwise be missed.
    quit.requestQuit();
  }};
}

void setRelaunchQuit(RelaunchQuit quit) { relaunchQuit() = std::move(quit); }

bool relaunchRequested() { return requested(); }

// The flag is set before the quit is asked for: a quit cancelled at once clears it inside
// `request`, and setting it afterwards would undo that. When the quit goes through, the flag stays
// set for `relaunchIfRequested`.
void requestRelaunch() {
  Q_ASSERT(platform::isMainThread());
  requested() = true;
  const RelaunchQuit quit = relaunchQuit().request ? relaunchQuit() : RelaunchQuit::controller();
  quit.request([](bool terminating) {
    // Cancelled: a later ordinary quit does not relaunch.
    if (!terminating) requested() = false;
  });
}

QStringList relaunchShellArguments(qint64 pid, const LaunchCommand& command) {
  QStringList arguments{QStringLiteral("-c"),
                        QStringLiteral(R"(while kill -0 "$1" 2>/dev/null; do /bin/sleep 0.1; done; shift; exec "$@")"),
                        QStringLiteral("relaunch"), QString::number(pid), command.program};
  arguments.append(command.arguments);
  return arguments;
}

void relaunchIfRequested() {
  Q_ASSERT(platform::isMainThread());
  if (!requested()) return;
  // Cleared before anything can fail, so one request leads to at most one attempt.
  requested() = false;
  const LaunchCommand& command = notedCommand();
  if (command.program.isEmpty()) {
    qWarning("Relaunch: the program this process started from is not known");
    return;
  }
  const RelaunchLauncher start = launcher().start ? launcher() : RelaunchLauncher::detached();
  const QStringList arguments = relaunchShellArguments(QCoreApplication::applicationPid(), command);
  // Success means only that the shell started; the program itself runs after this process has
  // exited, so a failure there is not seen here.
  if (!start.start(QStringLiteral("/bin/sh"), arguments, command.workingDirectory)) {
    qWarning("Relaunch: /bin/sh could not be started; the application quits without starting again");
  }
}

}  // namespace nv
