// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Quitting the application: the documents are reviewed (saved, or asked
// about), then the delegate answers now, cancel or later; now ends the
// event loop after the delegate's willTerminate and the window
// restoration's last save, later waits for replyToApplicationShouldTerminate.
//
// Sources of a quit: the "Quit Norvel" command, SIGTERM, SIGINT and SIGHUP
// (read on the event loop through a self-pipe), the session manager's request to
// save before logging out (a cancel asks it to cancel the logout), and the
// user closing the last window once start-up has finished and nothing is
// still opening; the desktop offers no way to reopen an application without
// windows. Windows the application closes by itself never start a quit.
//
// A signal is a termination request: nothing is asked (open alerts end as
// "decide later"), text that cannot be saved to its file goes to a numbered
// copy beside it, a failing save cancels nothing, and the loop ends within
// terminationGrace() even when something still waits.
//
// One per process, made on first use; main thread only.
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "Platform/runtime/NotificationCenter.h"

class QSessionManager;
class QSocketNotifier;
class QTimer;

namespace nv {

class NorvelDelegate;
class WindowRestoration;

class QuitController : public QObject {
  Q_OBJECT

 public:
  enum class State { idle, reviewing, waitingForReply, terminating };

  static QuitController& shared();
  ~QuitController() override;

  // The delegate that answers; held weakly. Without one a quit ends at once
  // after the review.
  void setDelegate(NorvelDelegate* delegate);
  NorvelDelegate* delegate() const;

  // Starts a quit; nothing while one is under way.
  void requestQuit();
  // Starts a quit that asks nothing and always ends (see above); one under
  // way is carried through the same way.
  void requestTermination();
  bool isTerminating() const { return terminationRequested_; }
  static int terminationGrace() { return 5000; }
  // How long a signal's termination waits for the input already sent.
  static constexpr int inputSettlingMs = 150;
  // The delegate's answer to a quit it answered later: true ends the loop.
  void replyToApplicationShouldTerminate(bool shouldTerminate);
  State state() const { return state_; }
  // Back to idle, for a process that goes on after its loop ended.
  void reset();

  // What ends the event loop; QCoreApplication::exit(0) until replaced.
  using ExitAction = std::function<void()>;
  void setExitAction(ExitAction action);
  // The window restoration saved and suspended before the loop ends; the
  // application's (WindowRestoration::shared()) unless set. Held weakly.
  void setWindowRestoration(WindowRestoration* restoration);

  // Listens to every source of a quit but the command: the signals, the
  // session manager and windows closing. stopListening() undoes it.
  void startListening();
  void stopListening();
  bool isListening() const { return listening_; }

  // While one lives, windows that close are closed by the application and
  // never start a quit. Nests.
  class ApplicationClosing {
   public:
    ApplicationClosing();
    ~ApplicationClosing();
    ApplicationClosing(const ApplicationClosing&) = delete;
    ApplicationClosing& operator=(const ApplicationClosing&) = delete;
  };

 signals:
  // A quit was requested and is starting.
  void quitRequested();
  // The quit under way ended: cancelled, or terminating.
  void quitEnded(bool terminating);

 private:
  QuitController();
  void reviewed(bool mayQuit);
  void terminate();
  void windowWillClose();
  void lastWindowCheck();
  void signalArrived();
  void reviewDocuments();
  void commitData(QSessionManager& manager);
  static bool nothingPending();

  QPointer<NorvelDelegate> delegate_;
  State state_ = State::idle;
  ExitAction exitAction_;
  QPointer<WindowRestoration> windowRestoration_;
  bool windowRestorationSet_ = false;
  bool listening_ = false;
  bool checkScheduled_ = false;
  platform::NotificationCenter::Token closeObserver_ = 0;
  QMetaObject::Connection commitConnection_;
  std::unique_ptr<QSocketNotifier> signalNotifier_;
  bool terminationRequested_ = false;
  std::unique_ptr<QTimer> terminationDeadline_;
  quint64 reviewGeneration_ = 0;  // only the latest review answers
};

}  // namespace nv
