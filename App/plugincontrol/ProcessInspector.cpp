// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/plugincontrol/ProcessInspector.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <cerrno>

#include "Platform/posix/UniqueFd.h"

namespace nv {

namespace {

// Reads another process's state, executable, memory and user ids from /proc, and probes or kills
// it by signal. Each reading goes to /proc anew, and a missing entry or text of unexpected form
// becomes an absent value. Parsing of the stat line and the link target takes plain bytes, so it
// works without a live process. The object holds no state, which lets system share one constant
// instance.
std::optional<QByteArray> readProcFile(pid_t pid, const char* name) {
  QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1StringView(name)));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return file.readAll();
}

}  // namespace

std::optional<ProcessStat> ProcessInspector::parseStat(const QByteArray& stat) {
  // The command name in parentheses may itself hold ")" and spaces.
  const qsizetype close = stat.lastIndexOf(')');
  if (close < 0) return std::nullopt;
  // Fields 3 onwards; field 22 is the start time.
  const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
  // An index here is the field number less 3: fields[0] is the state, fields[19] is field 22, so
  // 20 entries are needed. For "7 (a) b) S 1 ..." the split starts after the second ")" and
  // fields[0] is "S".
  if (fields.size() < 20 || fields[0].size() != 1) return std::nullopt;
  bool parsed = false;
  const quint64 startTime = fields[19].toULongLong(&parsed);
  if (!parsed) return std::nullopt;
  return ProcessStat{fields[0][0], startTime};
}

std::optional<QString> ProcessInspector::executablePathFromLink(const QByteArray& target) {
  if (target.isEmpty()) return std::nullopt;
  const QString path = QFile::decodeName(target);
  // The file was replaced or removed since the process started.
  if (path.endsWith(QLatin1StringView(" (deleted)"))) return std::nullopt;
  return path;
}

std::optional<ProcessStat> ProcessInspector::processStat(pid_t pid) const {
  const std::optional<QByteArray> stat = readProcFile(pid, "stat");
  return stat ? parseStat(*stat) : std::nullopt;
}

std::optional<QString> ProcessInspector::processExecutablePath(pid_t pid) const {
  const QByteArray link = QStringLiteral("/proc/%1/exe").arg(pid).toLocal8Bit();
  char buffer[4096];
  const ssize_t length = readlink(link.constData(), buffer, sizeof buffer);
  // A full buffer may hold a cut-off path.
  if (length <= 0 || length >= ssize_t(sizeof buffer)) return std::nullopt;
  // readlink adds no terminating zero, so the length has to be passed along.
  return executablePathFromLink(QByteArray(buffer, length));
}

std::optional<quint64> ProcessInspector::residentSize(pid_t pid) const {
  const std::optional<QByteArray> statm = readProcFile(pid, "statm");
  if (!statm) return std::nullopt;
  const QList<QByteArray> fields = statm->simplified().split(' ');
  if (fields.size() < 2) return std::nullopt;
  bool sizeParsed = false;
  bool residentParsed = false;
  // The value is not used; parsing it only confirms that the line has the expected form.
  fields[0].toULongLong(&sizeParsed);
  const quint64 pages = fields[1].toULongLong(&residentParsed);
  if (!sizeParsed || !residentParsed) return std::nullopt;
  // Counted in pages: 250 pages of 4096 bytes are 1024000 bytes.
  return pages * quint64(sysconf(_SC_PAGESIZE));
}

std::optional<std::array<uid_t, 4>> ProcessInspector::processUserIDs(pid_t pid) const {
  const std::optional<QByteArray> status = readProcFile(pid, "status");
  if (!status) return std::nullopt;
  for (const QByteArray& line : status->split('\n')) {
    if (!line.startsWith("Uid:")) continue;
    // Skips the label; simplified turns the tabs between the ids into single spaces for the split.
    const QList<QByteArray> fields = line.mid(4).simplified().split(' ');
    if (fields.size() != 4) return std::nullopt;
    std::array<uid_t, 4> ids{};
    for (int i = 0; i < 4; ++i) {
      bool parsed = false;
      ids[i] = uid_t(fields[i].toUInt(&parsed));
      // One unreadable id discards all four, so a caller does not mistake a leftover 0 for root.
      if (!parsed) return std::nullopt;
    }
    return ids;
  }
  return std::nullopt;
}

std::optional<struct stat> ProcessInspector::executableFile(pid_t pid) const {
  const QByteArray link = QStringLiteral("/proc/%1/exe").arg(pid).toLocal8Bit();
  // Opening the link reaches the file being run even when its path has since been removed or
  // replaced, a case processExecutablePath reports as absent. Fstat on the descriptor then
  // describes that same file.
  const platform::posix::UniqueFd fd(open(link.constData(), O_RDONLY | O_CLOEXEC));
  if (!fd) return std::nullopt;
  struct stat info {};
  if (fstat(fd.get(), &info) != 0) return std::nullopt;
  return info;
}

// Signal 0 delivers nothing. ESRCH means there is no such process, but EPERM means it exists and
// may not be signalled, so a nonzero result alone does not prove it gone. A zombie still gives 0.
int ProcessInspector::probe(pid_t pid) const { return kill(pid, 0) == 0 ? 0 : errno; }

bool ProcessInspector::sendKill(pid_t pid, int pidfd) const {
  // A failure here does not fall back to the pid, which may belong to another process by now.
  if (pidfd >= 0) return syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0) == 0;
  return kill(pid, SIGKILL) == 0;
}

const ProcessInspector& ProcessInspector::system() {
  static const ProcessInspector inspector;
  return inspector;
}

}  // namespace nv
