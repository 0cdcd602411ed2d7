// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/app/NorvelApplication.h"

#include <malloc.h>

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <cstdio>

#include "App/app/NorvelApp.h"
#include "App/plugincontrol/PluginCommandLine.h"
#include "App/settings/AppLanguage.h"
#include "App/settings/LookMigration.h"
#include "App/shell/AppDocumentController.h"
#include "App/shell/DefaultFolder.h"
#include "App/shell/IdentifierMigration.h"
#include "App/shell/InstanceChannel.h"
#include "App/shell/NorvelDelegate.h"
#include "App/shell/OpenRequests.h"
#include "App/shell/PredecessorMigration.h"
#include "App/shell/QuitController.h"
#include "App/shell/Relaunch.h"
#include "App/shell/WindowRestoration.h"
#include "MarkdownEngine/configuration/ParsePrefetch.h"
#include "MarkdownEngine/coordinator/ParseStatistics.h"
#include "MarkdownEngine/coordinator/ParsedDocumentFiling.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/window/ToolbarExtensionStyle.h"

#ifndef NORVEL_APP_IDENTIFIER
#define NORVEL_APP_IDENTIFIER "app.norvel.Norvel"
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
  if (arguments.size() > 1 && arguments.at(1) == QLatin1String("plugin")) return Mode::pluginCommandLine;
  for (const QString& argument : arguments.mid(1)) {
    if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) return Mode::help;
    if (argument == QLatin1String("--version")) return Mode::version;
  }
  return Mode::windowed;
}

QString NorvelApplication::usage() {
  return QStringLiteral(
      "Usage: norvel [FOLDER | FILE]...\n"
      "       norvel plugin COMMAND [ARGUMENT]...\n"
      "\n"
      "Opens the Markdown files and folders given, or the windows of the last\n"
      "session, else the default folder. When Norvel is already running, the\n"
      "files and folders go to it.\n"
      "\n"
      "  plugin COMMAND  the plugin authors' tools (scaffold, validate, test,\n"
      "                  pack), which print a JSON report; no window\n"
      "  -h, --help      print this help and exit\n"
      "  --version       print the version and exit\n");
}

QString NorvelApplication::versionLine() {
  return DefaultFolder::appName() + u' ' + QStringLiteral(NORVEL_VERSION) + u'\n';
}

NorvelApplication::NorvelApplication(Mode mode) : mode_(mode) {}

std::unique_ptr<NorvelApplication> NorvelApplication::start(int& argc, char** argv) {
  const Mode chosen = mode(processArguments(argc, argv));
  std::unique_ptr<NorvelApplication> started(new NorvelApplication(chosen));
  if (chosen == Mode::pluginCommandLine) {
    started->startCommandLine(argc, argv);
  } else if (chosen == Mode::help || chosen == Mode::version) {
    // No application object, display or settings: the text, and the end.
    const QByteArray text = (chosen == Mode::help ? usage() : versionLine()).toUtf8();
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fflush(stdout);
    started->finished_ = 0;
  } else {
    started->startWindowed(argc, argv);
  }
  return started;
}

int NorvelApplication::run(int& argc, char** argv) { return start(argc, argv)->exec(); }

NorvelApplication::~NorvelApplication() {
  if (delegate_) {
    OpenRequests::shared().setHandler({});
    OpenRequests::shared().setReopenHandler({});
    QuitController::shared().stopListening();
  }
  delegate_.reset();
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
  // Blocks from 1 MiB on (a large note's text, its token lists and tables)
  // get pages of their own that go back to the system when freed. glibc
  // would otherwise raise that bound to the largest block freed so far, and
  // the copies of a 10 MB text made while it opens would stay resident.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  // A long note's tokens are filed by kind beside its background parse, not
  // on the main thread when its editor is made.
  ParsePrefetch::setFollowUp(&parsedfiling::fileParse);
  // Its counts are made beside that filing.
  ParsePrefetch::setCompanion(&parsestatistics::countParse);
  // Qt Multimedia's FFmpeg backend plays the workspace's videos.
  if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
  QGuiApplication::setDesktopFileName(QStringLiteral(NORVEL_APP_IDENTIFIER));
  QCoreApplication::setApplicationName(DefaultFolder::appName());
  QGuiApplication::setApplicationDisplayName(DefaultFolder::appName());
  QCoreApplication::setApplicationVersion(QStringLiteral(NORVEL_VERSION));
  // The command a relaunch repeats, before the application object takes its options out of argv.
  noteLaunchCommand(argc, argv);
  if (!QCoreApplication::instance()) {
    // The web engine that prints export pages is loaded only when one is first printed (WebEngineLoader).
    application_ = std::make_unique<QApplication>(argc, argv);
  }
  // The user's folders of the earlier identifier, before the settings are read.
  migrateFromEarlierIdentifier(QGuiApplication::desktopFileName());
  // Before any window or text.
  applyLaunchLanguage();
  QApplication::setStyle(new platform::ToolbarExtensionStyle);
  QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/App/norvel.svg")));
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

  // The quit protocol decides when the last window closing ends the
  // application.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  migrateFromPredecessor();
  migrateLookSettings();
  app_ = std::make_unique<NorvelApp>();
  NorvelApp* app = app_.get();
  // Untitled documents are kept as drafts, before the windows holding them come back.
  app->documents().setDraftsFolder(AppDocumentController::defaultDraftsFolder());
  delegate_ = std::make_unique<NorvelDelegate>();

  // The platform's order: will-finish-launching, the restored windows, the
  // files handed at launch, did-finish-launching.
  delegate_->willFinishLaunching();
  WindowRestoration::shared().restoreWindows(
      [app](const RestorableWindow& window, WindowRestoration::Made made) { app->restoreWindow(window, made); });
  OpenRequests::shared().deliverLaunchArguments(handed);
  delegate_->didFinishLaunching();
}

}  // namespace nv
