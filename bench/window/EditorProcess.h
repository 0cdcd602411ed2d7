// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The editor under measurement as a user runs it: started on the display
// with a temporary HOME and XDG folders, its memory and processor time read
// from /proc, and killed at the end.
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace nv::windowbench {

class EditorProcess {
 public:
  EditorProcess() = default;
  ~EditorProcess();
  EditorProcess(const EditorProcess&) = delete;
  EditorProcess& operator=(const EditorProcess&) = delete;

  bool start(const QString& program, const QStringList& arguments);
  bool isRunning();
  pid_t pid() const { return pid_t(process_.processId()); }
  // Resident memory now and at its highest, in MB.
  double residentMegabytes() const { return statusMegabytes("VmRSS:"); }
  double peakResidentMegabytes() const { return statusMegabytes("VmHWM:"); }
  // User and system processor time of all its threads, in seconds.
  double processorSeconds() const;
  void kill();

 private:
  double statusMegabytes(const char* field) const;

  QTemporaryDir home_;
  QProcess process_;
};

}  // namespace nv::windowbench
