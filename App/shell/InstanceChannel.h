// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The single running instance of the windowed application. The first
// windowed launch listens on a local socket in a private (0700) folder,
// $XDG_RUNTIME_DIR/<application identifier>/ (a folder of this user's in the
// temporary directory when that is unset). A later launch connects there
// first and forwards its arguments as one message (a 4-byte big-endian
// length, then compact JSON {"paths": [...]}); the instance answers with one
// byte once it has taken the message and delivers it as an open event, or as
// the reopen event when the list is empty. A lock held by the instance for
// its whole life tells a stale socket (the instance died) from one that is
// just being set up, so two launches at the same moment end with exactly one
// instance.
//
// The server serves only peers of this user; others are closed unanswered.
// One message of at most 1 MiB per connection; anything malformed is
// dropped. Main thread only.
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

#include "App/shell/OpenRequests.h"

class QLocalServer;
class QLocalSocket;

namespace nv {

class InstanceChannel : public QObject {
  Q_OBJECT

 public:
  static constexpr qint64 maximumMessageSize = 1 << 20;
  // How long a forwarding launch waits for the acknowledgement.
  static constexpr int acknowledgementTimeoutMs = 5000;

  // What a launch is to do after claiming the channel.
  enum class Claim {
    instance,        // this process listens: it is the running instance
    forwarded,       // the running instance took the arguments: exit with status 0
    unacknowledged,  // an instance accepted but never answered: exit with status 1
    unavailable,     // no channel could be set up: run alone
  };
  struct ClaimResult {
    Claim claim = Claim::unavailable;
    QString message;  // for standard error, when not empty
  };

  // The private folder and the socket in it.
  static QString socketFolder();
  static QString socketPath();

  // A forwarded event; an empty list is the reopen event.
  using Receiver = std::function<void(const QList<OpenItem>& items)>;

  // Delivers to OpenRequests::shared() until another receiver is set.
  explicit InstanceChannel(QObject* parent = nullptr);
  ~InstanceChannel() override;
  void setReceiver(Receiver receiver);

  // Forwards `items` to the running instance, or becomes the instance when
  // none answers the connection. Blocks for at most the acknowledgement
  // timeout (and a short wait for an instance that is starting).
  ClaimResult claim(const QList<OpenItem>& items);

  enum class Forwarding { delivered, noInstance, unacknowledged };
  // The client side alone: sends `items` to the instance listening at
  // `socketPath()` and waits for its acknowledgement.
  static Forwarding forward(const QList<OpenItem>& items);

  bool isListening() const;
  // Stops listening and lets go of the lock.
  void close();

 private:
  bool listen(QString* error);
  void acceptConnections();
  void serve(QLocalSocket* socket);
  void readMessage(QLocalSocket* socket);

  Receiver receiver_;
  QLocalServer* server_ = nullptr;
  int lockDescriptor_ = -1;
};

}  // namespace nv
