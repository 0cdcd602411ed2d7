// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Starting the application again after it quits, when the settings ask for
// it (after a change of the interface language). requestRelaunch() marks
// the request and starts a quit; a quit that is cancelled clears the mark.
// When the application is about to end, relaunchIfRequested() starts a
// shell that waits until this process is gone (its instance channel would
// otherwise take the new launch's arguments, and its window restoration
// still writes) and then runs the program with the arguments and in the
// folder this process started with. Nothing of the command passes through
// the shell's parsing. Main thread only.
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>

namespace nv {

// How this process was started: the program as an absolute path (the
// AppImage when run from one), the arguments after it, the folder it
// started in.
struct LaunchCommand {
  QString program;
  QStringList arguments;
  QString workingDirectory;

  bool operator==(const LaunchCommand&) const = default;
};

// Notes the command from main's arguments, before the application object
// takes its own options out of them.
void noteLaunchCommand(int argc, char** argv);
const LaunchCommand& launchCommand();

// What starts the relaunch shell: a detached process unless replaced.
struct RelaunchLauncher {
  // False when the program could not be started.
  std::function<bool(const QString& program, const QStringList& arguments, const QString& workingDirectory)> start;

  static RelaunchLauncher detached();
};
// An empty launcher restores the detached one.
void setRelaunchLauncher(RelaunchLauncher launcher);

// The quit a relaunch rides on: QuitController::shared() unless replaced.
// `request` starts a quit and calls `ended` once when it ends, with whether
// the application is terminating.
struct RelaunchQuit {
  std::function<void(std::function<void(bool terminating)> ended)> request;

  static RelaunchQuit controller();
};
// An empty one restores the controller's.
void setRelaunchQuit(RelaunchQuit quit);

bool relaunchRequested();
// Marks the relaunch and quits.
void requestRelaunch();
// Called once the application is about to end: starts the shell when a
// relaunch was requested (and clears the request).
void relaunchIfRequested();

// The shell's arguments that run `command` once the process `pid` is gone.
QStringList relaunchShellArguments(qint64 pid, const LaunchCommand& command);

}  // namespace nv
