// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditorProcess.h"

#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <cstring>

namespace nv::windowbench {

// Launches a program in a throwaway home folder and samples it through /proc while it runs.
// start() prepares the whole environment before launching, and the /proc readers then use that
// child's pid, giving 0 when its entry cannot be opened. The destructor ends the child first, so
// the home folder is removed after the kill.
EditorProcess::~EditorProcess() { kill(); }

bool EditorProcess::start(const QString& program, const QStringList& arguments) {
  if (!home_.isValid()) return false;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("HOME"), home_.path());
  const QDir home(home_.path());
  // Values inherited from the session would take precedence over HOME, so each one is overwritten.
  for (const auto& [name, folder] :
       {std::pair{"XDG_CONFIG_HOME", ".config"}, std::pair{"XDG_DATA_HOME", ".local/share"},
        std::pair{"XDG_CACHE_HOME", ".cache"}, std::pair{"XDG_STATE_HOME", ".local/state"}}) {
    home.mkpath(QLatin1String(folder));
    environment.insert(QLatin1String(name), home.filePath(QLatin1String(folder)));
  }
  // Its own runtime folder: no instance running elsewhere takes the note over.
  home.mkpath(QStringLiteral("runtime"));
  // The XDG rules want this folder open to its owner alone (0700); mkpath leaves the mode to the
  // umask.
  QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  process_.setProcessEnvironment(environment);
  process_.setStandardOutputFile(QProcess::nullDevice());
  process_.setStandardErrorFile(QProcess::nullDevice());
  process_.start(program, arguments);
  return process_.waitForStarted(10000);
}

double EditorProcess::statusMegabytes(const char* field) const {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid()));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (!line.startsWith(field)) continue;
    // "VmRSS:\t  204800 kB" is cut to "204800", in kB, which gives 200.0.
    return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toDouble() / 1024.0;
  }
  return 0;
}

double EditorProcess::processorSeconds() const {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid()));
  if (!stat.open(QIODevice::ReadOnly)) return 0;
  const QByteArray text = stat.readAll();
  // The fields after the command name, which is in parentheses.
  const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
  if (fields.size() < 13) return 0;
  // Index 0 is the state, field 3 of the line, so 11 and 12 are utime and stime in clock ticks:
  // 250 + 50 at 100 ticks a second gives 3.0.
  return (fields[11].toDouble() + fields[12].toDouble()) / double(sysconf(_SC_CLK_TCK));
}

bool EditorProcess::isRunning() {
  if (process_.state() == QProcess::NotRunning) return false;
  process_.waitForFinished(0);  // notices an exit without an event loop
  return process_.state() != QProcess::NotRunning;
}

void EditorProcess::kill() {
  // After an exit the pid reads 0, and signalling 0 would hit the caller's own process group.
  if (!isRunning()) return;
  ::kill(pid(), SIGKILL);
  process_.waitForFinished(10000);
}

}  // namespace nv::windowbench
