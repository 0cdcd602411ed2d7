#include "App/app/NorvelApplication.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include "App/app/NorvelApp.h"
#include "App/plugincontrol/PluginCommandLine.h"
#include "App/settings/LookMigration.h"
#include "App/shell/AppDocumentController.h"
#include "App/shell/DefaultFolder.h"
#include "App/shell/WorkspaceWindows.h"
#include "Platform/runtime/MainThread.h"

#ifndef NORVEL_APP_IDENTIFIER
#define NORVEL_APP_IDENTIFIER "app.norvel.macos"
#endif

namespace nv {

namespace {

QStringList processArguments(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
  return arguments;
}

}  // namespace

NorvelApplication::Mode NorvelApplication::mode(const QStringList& arguments) {
  return arguments.size() > 1 && arguments.at(1) == QLatin1String("plugin") ? Mode::pluginCommandLine : Mode::windowed;
}

std::unique_ptr<NorvelApplication> NorvelApplication::start(int& argc, char** argv) {
  const Mode chosen = mode(processArguments(argc, argv));
  std::unique_ptr<NorvelApplication> started(new NorvelApplication(chosen));
  if (chosen == Mode::pluginCommandLine) {
    started->startCommandLine(argc, argv);
  } else {
    started->startWindowed(argc, argv);
  }
  return started;
}

int NorvelApplication::run(int& argc, char** argv) { return start(argc, argv)->exec(); }

NorvelApplication::~NorvelApplication() {
  app_.reset();
  application_.reset();
}

int NorvelApplication::exec() {
  if (finished_) return *finished_;
  return QCoreApplication::exec();
}

void NorvelApplication::startCommandLine(int& argc, char** argv) {
  // No display, no settings, no window: a core application serves the loop.
  if (!QCoreApplication::instance()) application_ = std::make_unique<QCoreApplication>(argc, argv);
  runPluginCommandLine(processArguments(argc, argv).mid(2));
}

void NorvelApplication::startWindowed(int& argc, char** argv) {
  // Qt Multimedia's FFmpeg backend plays the workspace's videos.
  if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
  QGuiApplication::setDesktopFileName(QStringLiteral(NORVEL_APP_IDENTIFIER));
  QCoreApplication::setApplicationName(DefaultFolder::appName());
  QGuiApplication::setApplicationDisplayName(DefaultFolder::appName());
  if (!QCoreApplication::instance()) application_ = std::make_unique<QApplication>(argc, argv);
  Q_ASSERT(platform::isMainThread());
  // The application object took its own options out of argv.
  const QStringList handed = processArguments(argc, argv).mid(1);

  migrateLookSettings();
  app_ = std::make_unique<NorvelApp>();

  bool opened = false;
  for (const QString& argument : handed) {
    const QFileInfo info(QDir::current(), argument);
    const QString path = info.absoluteFilePath();
    opened = true;
    if (info.isDir() && !info.isBundle()) {
      WorkspaceWindows::openFolder(path);
    } else {
      app_->documents().openPresentingError(path, true);
    }
  }
  if (!opened) DefaultFolder::openDefault();
}

}  // namespace nv
