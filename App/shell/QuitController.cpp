// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/shell/QuitController.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>
#include <atomic>
#include <cerrno>
#include <csignal>

#include "App/editorwindow/MarkdownEditorPane.h"
#include "App/shell/AppDocumentController.h"
#include "App/shell/NorvelDelegate.h"
#include "App/shell/WindowRestoration.h"
#include "App/shell/WorkspaceWindows.h"
#include "Platform/files/UserDefaults.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/textview/TextView.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/WindowEnvironment.h"

namespace nv {

namespace {

// The signals that ask the application to quit.
constexpr int quitSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The self-pipe's write end, which the signal handler writes to; -1 while
// no handler is installed.
std::atomic<int>& quitPipeWriteEnd() {
  static std::atomic<int> end{-1};
  return end;
}

struct QuitPipe {
  int readEnd = -1;
  struct sigaction previous[std::size(quitSignals)] = {};
};

QuitPipe& quitPipe() {
  static QuitPipe pipe;
  return pipe;
}

void quitSignalHandler(int) {
  const int saved = errno;
  if (const int end = quitPipeWriteEnd().load(); end >= 0) {
    const char byte = 1;
    // A full pipe already holds a request, so a failed write loses nothing.
    [[maybe_unused]] const ssize_t written = ::write(end, &byte, 1);
  }
  errno = saved;
}

int& applicationClosingDepth() {
  static int depth = 0;
  return depth;
}

}  // namespace

QuitController::ApplicationClosing::ApplicationClosing() { ++applicationClosingDepth(); }
QuitController::ApplicationClosing::~ApplicationClosing() { --applicationClosingDepth(); }

QuitController& QuitController::shared() {
  // Lives until the process ends.
  static QuitController* const controller = new QuitController;
  return *controller;
}

QuitController::QuitController() : exitAction_([] { QCoreApplication::exit(0); }) {}

QuitController::~QuitController() { stopListening(); }

void QuitController::reset() {
  state_ = State::idle;
  terminationRequested_ = false;
  terminationDeadline_.reset();
}

NorvelDelegate* QuitController::delegate() const { return delegate_; }

void QuitController::setDelegate(NorvelDelegate* delegate) { delegate_ = delegate; }

void QuitController::setExitAction(ExitAction action) { exitAction_ = std::move(action); }

void QuitController::setWindowRestoration(WindowRestoration* restoration) {
  windowRestoration_ = restoration;
  windowRestorationSet_ = restoration != nullptr;
}

void QuitController::requestQuit() {
  Q_ASSERT(platform::isMainThread());
  if (state_ != State::idle) return;
  state_ = State::reviewing;
  // Keys held for an editor still being made, or for the place kept for its
  // note, are typed now: the save takes every key the windows accepted.
  MarkdownEditorPane::deliverEveryHeldKey();
  // Keys already applied whose text change waits for the next turn reach
  // their documents before anything is reviewed or saved.
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
    for (QWidget* widget : QApplication::allWidgets())
      if (auto* text = dynamic_cast<platform::TextView*>(widget)) text->flushDeferredTextChange();
  }
  emit quitRequested();
  reviewDocuments();
}

void QuitController::reviewDocuments() {
  AppDocumentController* documents = AppDocumentController::shared();
  if (!documents) {
    reviewed(true);
    return;
  }
  const QPointer<QuitController> self(this);
  const quint64 review = ++reviewGeneration_;
  documents->reviewUnsavedDocuments(
      [self, review](bool mayQuit) {
        if (self && self->reviewGeneration_ == review) self->reviewed(mayQuit);
      },
      terminationRequested_);
}

void QuitController::requestTermination() {
  Q_ASSERT(platform::isMainThread());
  if (state_ == State::terminating) return;
  const bool first = !terminationRequested_;
  terminationRequested_ = true;
  if (first) {
    // Whatever still waits (a plugin run, a save that never answers), the loop ends.
    terminationDeadline_ = std::make_unique<QTimer>();
    terminationDeadline_->setSingleShot(true);
    connect(terminationDeadline_.get(), &QTimer::timeout, this, [this] {
      if (state_ != State::terminating) terminate();
    });
    terminationDeadline_->start(terminationGrace());
  }
  if (state_ == State::idle) {
    requestQuit();
  } else if (state_ == State::reviewing && first) {
    // A review that waits on an alert: the termination's own review ends the
    // alerts and runs to its end; the first one's answer is then dropped.
    reviewDocuments();
  }
}

void QuitController::reviewed(bool mayQuit) {
  if (state_ != State::reviewing) return;
  if (terminationRequested_) mayQuit = true;
  if (!mayQuit) {
    state_ = State::idle;
    emit quitEnded(false);
    return;
  }
  if (!delegate_) {
    terminate();
    return;
  }
  switch (delegate_->shouldTerminate()) {
    case NorvelDelegate::TerminateReply::now:
      terminate();
      return;
    case NorvelDelegate::TerminateReply::cancel:
      if (terminationRequested_) {
        terminate();
        return;
      }
      state_ = State::idle;
      emit quitEnded(false);
      return;
    case NorvelDelegate::TerminateReply::later:
      state_ = State::waitingForReply;
      return;
  }
}

void QuitController::replyToApplicationShouldTerminate(bool shouldTerminate) {
  Q_ASSERT(platform::isMainThread());
  if (state_ != State::waitingForReply) return;
  if (shouldTerminate) {
    terminate();
    return;
  }
  state_ = State::idle;
  emit quitEnded(false);
}

void QuitController::terminate() {
  state_ = State::terminating;
  if (delegate_) delegate_->willTerminate();
  WindowRestoration* windows = windowRestorationSet_ ? windowRestoration_.data() : &WindowRestoration::shared();
  if (windows) {
    // The windows as they are now; their closing while the process ends changes nothing.
    windows->saveNow();
    windows->suspendForTermination();
  }
  // The settings changed in the last quarter second, before the loop ends.
  platform::UserDefaults::flushAll();
  emit quitEnded(true);
  if (exitAction_) exitAction_();
}

void QuitController::startListening() {
  Q_ASSERT(platform::isMainThread());
  if (listening_) return;
  listening_ = true;

  int ends[2] = {-1, -1};
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
    QuitPipe& pipe = quitPipe();
    pipe.readEnd = ends[0];
    quitPipeWriteEnd().store(ends[1]);
    signalNotifier_ = std::make_unique<QSocketNotifier>(ends[0], QSocketNotifier::Read);
    connect(signalNotifier_.get(), &QSocketNotifier::activated, this, &QuitController::signalArrived);
    struct sigaction action = {};
    action.sa_handler = quitSignalHandler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(quitSignals); ++i) {
      ::sigaction(quitSignals[i], &action, &pipe.previous[i]);
    }
  }

  if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    // Direct: the session manager waits for the answer inside the signal.
    commitConnection_ = connect(application, &QGuiApplication::commitDataRequest, this, &QuitController::commitData,
                                Qt::DirectConnection);
  }
  closeObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
      platform::SceneWindow::willCloseNotification(), nullptr,
      [this](const platform::Notification&) { windowWillClose(); });
}

void QuitController::stopListening() {
  if (!listening_) return;
  listening_ = false;
  QuitPipe& pipe = quitPipe();
  if (pipe.readEnd >= 0) {
    for (std::size_t i = 0; i < std::size(quitSignals); ++i) ::sigaction(quitSignals[i], &pipe.previous[i], nullptr);
    signalNotifier_.reset();
    const int writeEnd = quitPipeWriteEnd().exchange(-1);
    ::close(writeEnd);
    ::close(pipe.readEnd);
    pipe.readEnd = -1;
  }
  disconnect(commitConnection_);
  platform::NotificationCenter::defaultCenter().removeObserver(closeObserver_);
  closeObserver_ = 0;
}

void QuitController::signalArrived() {
  char bytes[64];
  while (::read(quitPipe().readEnd, bytes, sizeof bytes) > 0) {
  }
  // Keys the windows took before the signal came, still on their way from
  // the display server to a busy main thread, are handled first: what the
  // server sent is read in, and the event reader is given a moment.
  if (state_ != State::idle || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    requestTermination();
    return;
  }
  QGuiApplication::sync();
  QTimer::singleShot(inputSettlingMs, this, [this] {
    QGuiApplication::sync();
    requestTermination();
  });
}

void QuitController::commitData(QSessionManager& manager) {
  if (state_ == State::terminating) return;
  // The manager waits while the documents are reviewed and the windows
  // save. The review asks about unsaved text even when the manager gives no
  // leave to interact: losing the text would be worse.
  (void)manager.allowsInteraction();
  QEventLoop loop;
  bool terminating = false;
  bool ended = false;
  const QMetaObject::Connection connection = connect(this, &QuitController::quitEnded, &loop, [&](bool terminates) {
    terminating = terminates;
    ended = true;
    loop.quit();
  });
  requestQuit();
  if (!ended && state_ != State::idle) loop.exec();
  disconnect(connection);
  if (!terminating) manager.cancel();
  manager.release();
}

void QuitController::windowWillClose() {
  if (applicationClosingDepth() > 0 || state_ != State::idle || checkScheduled_) return;
  checkScheduled_ = true;
  // Once the closing window has gone and what it started has begun.
  platform::Scheduler::instance().performNextTurn(platform::RunMode::common, [this] {
    checkScheduled_ = false;
    lastWindowCheck();
  });
}

void QuitController::lastWindowCheck() {
  if (state_ != State::idle || !NorvelDelegate::startupRan() || !nothingPending()) return;
  requestQuit();
}

bool QuitController::nothingPending() {
  if (!platform::WindowEnvironment::shared().windows().isEmpty()) return false;
  if (WorkspaceWindows::openWindowCount() != 0) return false;
  const AppDocumentController* documents = AppDocumentController::shared();
  return !documents || !documents->isReading();
}

}  // namespace nv
