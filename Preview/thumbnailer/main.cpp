// SPDX-License-Identifier: GPL-3.0-or-later
// norvel-thumbnailer: a note's preview page as a PNG for file managers
// (freedesktop thumbnailer), or as HTML on standard output.
#include <unistd.h>

#include <QApplication>
#include <QThreadPool>
#include <QTimer>
#include <cstdio>

#include "Preview/thumbnailer/Thumbnailer.h"

int main(int argc, char** argv) {
  using namespace nv::thumbnailer;
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
  const Arguments parsed = parseArguments(arguments);
  if (const auto* error = std::get_if<ArgumentError>(&parsed)) {
    std::fputs(error->message.toLocal8Bit().constData(), stderr);
    return 2;
  }

  quietEngineOutput();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("norvel-thumbnailer"));
  installSystemLanguage();

  // A file manager waits for this process: a page that never settles ends
  // it, with no output written.
  QTimer::singleShot(runLimitMilliseconds, [] {
    complain(QStringLiteral("the preview took too long"));
    ::_exit(1);
  });
  const auto exit = [](int status) { QCoreApplication::exit(status); };
  if (const auto* thumbnail = std::get_if<ThumbnailRequest>(&parsed)) {
    run(*thumbnail, exit);
  } else {
    run(std::get<PageRequest>(parsed), exit);
  }
  const int status = QCoreApplication::exec();
  // The page goes before the web engine's profile does, and background work
  // (a highlighter still loading) ends while the application it asks for
  // fonts still exists.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QThreadPool::globalInstance()->waitForDone();
  return status;
}
