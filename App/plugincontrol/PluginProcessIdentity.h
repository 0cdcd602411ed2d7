// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The proof that a process is the application's own plugin runner, made
// before anything is sent to it and checked again before it is killed: the
// pid and its start time (which name one process for its whole life), the
// executable path it runs from, and the requirement it satisfied. A process
// satisfies the requirement when the text names a valid identifier and our
// team, its executable is a regular file owned by root or by us that neither
// group nor others may write, and all four of its user ids are our real uid.
// When the identity holds the pidfd of our own child, the kill goes through
// it and can reach no other process.
#include <sys/types.h>

#include <QString>
#include <memory>
#include <optional>

#include "App/plugincontrol/ProcessInspector.h"
#include "Platform/posix/UniqueFd.h"

namespace nv {

class PluginProcessIdentity {
 public:
  using Pidfd = std::shared_ptr<const platform::posix::UniqueFd>;

  // Absent at the first failing check: a pid below 2 or our own; no stat or
  // a zombie; another executable path; no executable file; a requirement that
  // does not parse or is not satisfied; a second stat that differs.
  static std::optional<PluginProcessIdentity> make(pid_t pid, const QString& executable, const QString& requirement,
                                                   Pidfd pidfd = {},
                                                   const ProcessInspector& inspector = ProcessInspector::system());

  pid_t pid() const { return pid_; }
  quint64 startTime() const { return startTime_; }
  const QString& executable() const { return executable_; }
  const QString& requirement() const { return requirement_; }

  bool isGone() const;
  std::optional<quint64> residentSize() const;
  // Kills the process after checking it once more; `peerPid` is the pid the
  // connection spawned, 0 once the connection is gone. True when sent.
  bool terminate(pid_t peerPid) const;

 private:
  PluginProcessIdentity(pid_t pid, quint64 startTime, QString executable, QString requirement, Pidfd pidfd,
                        const ProcessInspector& inspector);
  bool satisfiesRequirement() const;

  pid_t pid_;
  quint64 startTime_;
  QString executable_;
  QString requirement_;
  Pidfd pidfd_;
  const ProcessInspector* inspector_;
};

}  // namespace nv
