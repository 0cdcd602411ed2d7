// SPDX-License-Identifier: GPL-3.0-or-later
// A program the launch tests start, over the application's own start-up
// pieces. NORVEL_PROBE_MODE chooses what it does:
// - "relaunch": the first run (no "first" file in the folder
//   NORVEL_PROBE_RECORD) writes its pid there, asks for a relaunch through
//   a quit that terminates, runs the relaunch step as the application does
//   when it ends, stays 0.5 s and exits; the run that follows writes
//   "second": its pid, arguments, working folder and whether the first
//   process still existed when it began.
// - "language": installs the launch language as the application does and
//   prints the translated "System", the most preferred language, the
//   Cancel button of a stock message box, the name of a shortcut and a
//   counted text, one per line.
#include <signal.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeySequence>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <cstdio>

#include "App/settings/AppLanguage.h"
#include "App/shell/Relaunch.h"
#include "Platform/runtime/Localization.h"

namespace {

int relaunchProbe(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const QDir record(qEnvironmentVariable("NORVEL_PROBE_RECORD"));
  QFile first(record.filePath(QStringLiteral("first")));
  if (!first.exists()) {
    if (!first.open(QIODevice::WriteOnly)) return 2;
    first.write(QByteArray::number(QCoreApplication::applicationPid()));
    first.close();
    nv::setRelaunchQuit({[](std::function<void(bool)> ended) { ended(true); }});
    nv::requestRelaunch();
    nv::relaunchIfRequested();
    QThread::msleep(500);
    return 0;
  }
  if (!first.open(QIODevice::ReadOnly)) return 2;
  const qint64 firstPid = first.readAll().toLongLong();
  const bool firstAlive = ::kill(pid_t(firstPid), 0) == 0;
  QJsonObject second{{"pid", QCoreApplication::applicationPid()},
                     {"arguments", QJsonArray::fromStringList(QCoreApplication::arguments().mid(1))},
                     {"directory", QDir::currentPath()},
                     {"firstAlive", firstAlive}};
  QFile out(record.filePath(QStringLiteral("second")));
  if (!out.open(QIODevice::WriteOnly)) return 2;
  out.write(QJsonDocument(second).toJson());
  return 0;
}

int languageProbe(int argc, char** argv) {
  QApplication application(argc, argv);
  nv::applyLaunchLanguage();
  QMessageBox box;
  box.setStandardButtons(QMessageBox::Cancel);
  const QStringList preferred = nv::platform::Localization::preferredLanguages();
  const QStringList lines{
      nv::applanguage::menuTitle(nv::AppLanguage::system), preferred.value(0), box.button(QMessageBox::Cancel)->text(),
      QKeySequence(Qt::MetaModifier | Qt::ControlModifier | Qt::Key_Backspace).toString(QKeySequence::NativeText),
      QCoreApplication::translate("FolderSearch", "%n result(s)", nullptr, 1)};
  std::printf("%s\n", qPrintable(lines.join(u'\n')));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  nv::noteLaunchCommand(argc, argv);
  const QByteArray mode = qgetenv("NORVEL_PROBE_MODE");
  if (mode == "relaunch") return relaunchProbe(argc, argv);
  if (mode == "language") return languageProbe(argc, argv);
  return 2;
}
