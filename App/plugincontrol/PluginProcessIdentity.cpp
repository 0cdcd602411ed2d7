// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/plugincontrol/PluginProcessIdentity.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "App/plugincontrol/RunnerCodeRequirement.h"

namespace nv {

namespace {

// The mask keeps the two write bits that belong to group and others: mode 0755 leaves 0 and
// passes, 0775 leaves 0020 and is refused.
bool executableIsTrusted(const struct stat& file) {
  return S_ISREG(file.st_mode) && (file.st_uid == 0 || file.st_uid == getuid()) &&
         (file.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The zero timeout makes this a question, not a wait. A pidfd becomes readable once its process
// has ended; a failed poll counts as no exit, so isGone() goes on to the process stat.
bool pidfdReportsExit(int pidfd) {
  pollfd entry{pidfd, POLLIN, 0};
  return poll(&entry, 1, 0) == 1 && (entry.revents & POLLIN);
}

}  // namespace

PluginProcessIdentity::PluginProcessIdentity(pid_t pid, quint64 startTime, QString executable, QString requirement,
                                             Pidfd pidfd, const ProcessInspector& inspector)
    : pid_(pid),
      startTime_(startTime),
      executable_(std::move(executable)),
      requirement_(std::move(requirement)),
      pidfd_(std::move(pidfd)),
      inspector_(&inspector) {}

std::optional<PluginProcessIdentity> PluginProcessIdentity::make(pid_t pid, const QString& executable,
                                                                 const QString& requirement, Pidfd pidfd,
                                                                 const ProcessInspector& inspector) {
  // To kill(), 0 and negative numbers mean process groups, and pid 1 is init, so none of them may
  // become an identity.
  if (pid < 2 || pid == getpid()) return std::nullopt;
  const std::optional<ProcessStat> first = inspector.processStat(pid);
  if (!first || first->isZombie()) return std::nullopt;
  if (inspector.processExecutablePath(pid) != executable) return std::nullopt;
  PluginProcessIdentity identity(pid, first->startTime, executable, requirement, std::move(pidfd), inspector);
  if (!identity.satisfiesRequirement()) return std::nullopt;
  // The start time is read before and after the other checks. If the pid was reused in between,
  // the two times differ, and the path and owner may have been read from different processes.
  const std::optional<ProcessStat> second = inspector.processStat(pid);
  if (!second || second->startTime != first->startTime) return std::nullopt;
  return identity;
}

bool PluginProcessIdentity::satisfiesRequirement() const {
  const std::optional<struct stat> file = inspector_->executableFile(pid_);
  if (!file) return false;
  const std::optional<RunnerRequirementParts> parts = parseRunnerCodeRequirement(requirement_);
  // The text is built again from the parsed identifier and must match exactly, so a requirement
  // that parses but carries anything else is refused.
  if (!parts || runnerCodeRequirement(parts->identifier) != requirement_) return false;
  if (!executableIsTrusted(*file)) return false;
  const std::optional<std::array<uid_t, 4>> ids = inspector_->processUserIDs(pid_);
  const uid_t ours = getuid();
  return ids && std::all_of(ids->begin(), ids->end(), [ours](uid_t id) { return id == ours; });
}

bool PluginProcessIdentity::isGone() const {
  // The pidfd is asked first because it stays tied to its process even when the pid is given to
  // another one.
  if (pidfd_ && pidfd_->valid() && pidfdReportsExit(pidfd_->get())) return true;
  const std::optional<ProcessStat> stat = inspector_->processStat(pid_);
  // Unreadable: gone only when no such process exists.
  if (!stat) return inspector_->probe(pid_) == ESRCH;
  // A zombie has ended although it still holds its pid; another start time means the pid now names
  // a different process.
  return stat->isZombie() || stat->startTime != startTime_;
}

std::optional<quint64> PluginProcessIdentity::residentSize() const { return inspector_->residentSize(pid_); }

bool PluginProcessIdentity::terminate(pid_t peerPid) const {
  if (isGone()) return false;
  if (peerPid != 0 && peerPid != pid_) return false;
  if (inspector_->processExecutablePath(pid_) != executable_) return false;
  if (!satisfiesRequirement()) return false;
  // The start time is compared once more after the path and requirement checks, as close to the
  // signal as possible, so that a pid reused during them is not killed. Without a valid pidfd, -1
  // is passed and the pid alone names the target.
  const std::optional<ProcessStat> stat = inspector_->processStat(pid_);
  if (!stat || stat->startTime != startTime_) return false;
  return inspector_->sendKill(pid_, pidfd_ && pidfd_->valid() ? pidfd_->get() : -1);
}

}  // namespace nv
