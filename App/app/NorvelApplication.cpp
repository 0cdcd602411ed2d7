#include "App/app/NorvelApplication.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSocketNotifier>
#include <cstdio>

#include "App/app/NorvelApp.h"
#include "App/plugincontrol/PluginCommandLine.h"
#include "App/settings/LookMigration.h"
#include "App/shell/AppDocumentController.h"
#include "App/shell/DefaultFolder.h"
#include "App/shell/InstanceChannel.h"
#include "App/shell/OpenRequests.h"
#include "App/shell/WindowRestoration.h"
#include "App/shell/WorkspaceWindows.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/runtime/NotificationCenter.h"
#include "Platform/runtime/Scheduler.h"

#ifndef NORVEL_APP_IDENTIFIER
#define NORVEL_APP_IDENTIFIER "app.norvel.macos"
#endif

namespace nv {

namespace {

bool& openedFilesAtLaunch() {
  static bool opened = false;
  return opened;
}

QStringList processArguments(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
  return arguments;
}

// Folders open as workspaces at once, in order; every other item that names
// a file (a regular file, a path that does not exist) as a document window.
void openHandedItems(NorvelApp& app, const QList<OpenItem>& items) {
  for (const OpenItem& item : items) {
    if (!item.path) continue;
    const QFileInfo info(*item.path);
    if (info.isDir() && !info.isBundle()) {
      WorkspaceWindows::openFolder(*item.path);
    } else {
      openedFilesAtLaunch() = true;
      app.documents().openPresentingError(*item.path, true);
    }
  }
}

// SIGTERM and SIGINT end the application as a quit does: they are read on
// the event loop through a pipe, every workspace saves, and the loop ends
// with status 0.
int& terminationPipeWriteEnd() {
  static int descriptor = -1;
  return descriptor;
}

void noteTerminationSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(terminationPipeWriteEnd(), &byte, 1);
}

std::unique_ptr<QSocketNotifier> listenForTerminationSignals(NorvelApp& app) {
  int descriptors[2];
  if (::pipe2(descriptors, O_CLOEXEC | O_NONBLOCK) != 0) return nullptr;
  terminationPipeWriteEnd() = descriptors[1];
  auto notifier = std::make_unique<QSocketNotifier>(descriptors[0], QSocketNotifier::Read);
  QObject::connect(notifier.get(), &QSocketNotifier::activated, &app, [&app, readEnd = descriptors[0]] {
    char bytes[16];
    while (::read(readEnd, bytes, sizeof bytes) > 0) {
    }
    app.terminate();
  });
  struct sigaction action = {};
  action.sa_handler = noteTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
  return notifier;
}

// Once restoration has finished: the default folder, when nothing else opened.
void openDefaultFolderIfNothingOpened(NorvelApp& app) {
  platform::Scheduler::instance().performNextTurn(platform::RunMode::common, [app = QPointer<NorvelApp>(&app)] {
    if (!app || openedFilesAtLaunch() || WorkspaceWindows::openWindowCount() > 0 ||
        WorkspaceWindows::folderOpenRequested() || !app->documents().appDocuments().isEmpty()) {
      return;
    }
    DefaultFolder::openDefault();
  });
}

}  // namespace

NorvelApplication::Mode NorvelApplication::mode(const QStringList& arguments) {
  return arguments.size() > 1 && arguments.at(1) == QLatin1String("plugin") ? Mode::pluginCommandLine : Mode::windowed;
}

NorvelApplication::NorvelApplication(Mode mode) : mode_(mode) {}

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
  if (restoredObserver_) platform::NotificationCenter::defaultCenter().removeObserver(restoredObserver_);
  if (app_) {
    OpenRequests::shared().setHandler({});
    OpenRequests::shared().setReopenHandler({});
  }
  terminationSignals_.reset();
  app_.reset();
  channel_.reset();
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

  // A running instance takes the arguments, and this launch ends.
  channel_ = std::make_unique<InstanceChannel>();
  const InstanceChannel::ClaimResult claimed =
      channel_->claim(OpenRequests::itemsFromArguments(handed, QDir::currentPath()));
  if (!claimed.message.isEmpty()) std::fprintf(stderr, "%s\n", qPrintable(claimed.message));
  if (claimed.claim == InstanceChannel::Claim::forwarded) {
    finished_ = 0;
    return;
  }
  if (claimed.claim == InstanceChannel::Claim::unacknowledged) {
    finished_ = 1;
    return;
  }

  migrateLookSettings();
  openedFilesAtLaunch() = false;
  app_ = std::make_unique<NorvelApp>();
  NorvelApp* app = app_.get();

  OpenRequests& requests = OpenRequests::shared();
  requests.setHandler([app](const QList<OpenItem>& items) { openHandedItems(*app, items); });
  requests.setReopenHandler([app](bool hasVisibleWindows) {
    if (hasVisibleWindows || WorkspaceWindows::openWindowCount() > 0 || !app->documents().appDocuments().isEmpty()) {
      return true;
    }
    DefaultFolder::openDefault();
    return false;
  });
  restoredObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
      WindowRestoration::didFinishRestoringWindowsNotification(), nullptr,
      [app](const platform::Notification&) { openDefaultFolderIfNothingOpened(*app); });
  // Only the process's own application listens: a test's signals stay its own.
  if (application_) terminationSignals_ = listenForTerminationSignals(*app);
  WindowRestoration::shared().restoreWindows(
      [app](const RestorableWindow& window, WindowRestoration::Made made) { app->restoreWindow(window, made); });
  requests.deliverLaunchArguments(handed);
}

}  // namespace nv
