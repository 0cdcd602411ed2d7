// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's entry. One executable, modes chosen once from the
// arguments: with "plugin" as its first argument it is the plugin authors'
// command-line tool (no display, no settings, no window); with "--help" or
// "-h", or "--version", among its arguments it prints the usage or the
// version on standard output and ends; otherwise the windowed application,
// which hands its arguments to an instance already running or starts: the
// launch maintenance, the look settings' move, then the scenes, the menus
// and the launch (restored windows, the files and folders it was given, else
// the default folder).
//
// run() is start() followed by the event loop; tests call start() and run
// the same code. Main thread only.
#include <QStringList>
#include <QtGlobal>
#include <memory>
#include <optional>

class QCoreApplication;

namespace nv {

class InstanceChannel;
class NorvelApp;
class NorvelDelegate;

class NorvelApplication {
 public:
  enum class Mode { windowed, pluginCommandLine, help, version };

  // The mode the process arguments (the program path first) choose: the
  // command-line tool when the first argument after the path is exactly
  // "plugin", its arguments being the ones after it; else the usage or the
  // version when an argument is exactly "--help" or "-h", or "--version"
  // (the first of them counts).
  static Mode mode(const QStringList& arguments);
  // What the help and version modes print.
  static QString usage();
  static QString versionLine();

  // Everything up to the event loop. Makes the application object unless
  // one exists (tests have theirs); `argc` and `argv` must outlive the result.
  static std::unique_ptr<NorvelApplication> start(int& argc, char** argv);
  // start(), then the loop: the process's exit status.
  static int run(int& argc, char** argv);

  ~NorvelApplication();

  // The event loop's exit status, or at once the start-up's own when it
  // already ended (its arguments went to a running instance).
  int exec();

  Mode mode() const { return mode_; }
  // The windowed application; null in the other modes and when the
  // arguments went to a running instance.
  NorvelApp* app() const { return app_.get(); }
  // The status the start-up ended with, if it did.
  std::optional<int> finished() const { return finished_; }

 private:
  explicit NorvelApplication(Mode mode);
  void startCommandLine(int& argc, char** argv);
  void startWindowed(int& argc, char** argv);

  Mode mode_;
  std::unique_ptr<QCoreApplication> application_;
  std::unique_ptr<InstanceChannel> channel_;
  std::unique_ptr<NorvelApp> app_;
  std::unique_ptr<NorvelDelegate> delegate_;
  std::optional<int> finished_;
};

}  // namespace nv
