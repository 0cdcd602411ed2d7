// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the application reads about another process, and the two signals it
// sends: the default reads /proc; tests inject their own. Every reading is
// absent when it cannot be made.
#include <sys/stat.h>
#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>

namespace nv {

struct ProcessStat {
  char state = 0;
  // Field 22 of /proc/<pid>/stat: clock ticks after boot.
  quint64 startTime = 0;
  bool isZombie() const { return state == 'Z' || state == 'X'; }
};

class ProcessInspector {
 public:
  virtual ~ProcessInspector() = default;
  // The fields after the last ")" of /proc/<pid>/stat; absent with fewer than 22 fields.
  virtual std::optional<ProcessStat> processStat(pid_t pid) const;
  // The target of /proc/<pid>/exe; absent when empty, cut off, or deleted.
  virtual std::optional<QString> processExecutablePath(pid_t pid) const;
  // Resident bytes: the second field of /proc/<pid>/statm times the page size.
  virtual std::optional<quint64> residentSize(pid_t pid) const;
  // The real, effective, saved and file-system user ids of /proc/<pid>/status.
  virtual std::optional<std::array<uid_t, 4>> processUserIDs(pid_t pid) const;
  // fstat of the opened /proc/<pid>/exe: the file the process runs.
  virtual std::optional<struct stat> executableFile(pid_t pid) const;
  // kill(pid, 0): 0, or the errno of the failure.
  virtual int probe(pid_t pid) const;
  // SIGKILL through the pidfd when there is one (it reaches only that
  // process), else to the pid; true when sent.
  virtual bool sendKill(pid_t pid, int pidfd) const;

  static const ProcessInspector& system();

  // The readings of the files above, from their text.
  static std::optional<ProcessStat> parseStat(const QByteArray& stat);
  static std::optional<QString> executablePathFromLink(const QByteArray& target);
};

}  // namespace nv
