// SPDX-License-Identifier: GPL-3.0-or-later
// The instance channel: the private folder, the lock, the forwarding client
// and the server that takes forwarded events.
#include "App/shell/InstanceChannel.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <QtEndian>
#include <cerrno>
#include <cstring>
#include <memory>

#include "Platform/runtime/ApplicationIdentifier.h"
#include "Platform/runtime/MainThread.h"

namespace nv {

namespace {

// How long a connection may take to send its message.
constexpr int channelMessageTimeoutMs = 10000;
// How long a launch waits for an instance that holds the lock but does not
// listen yet.
constexpr int channelStartingInstanceWaitMs = 5000;
constexpr char channelAcknowledgement = '\x01';

QString channelLockPath() { return InstanceChannel::socketFolder() + QStringLiteral("/instance.lock"); }

// Makes `folder` (mode 0700) or checks that the one there is a directory of
// this user's, closing it to others.
bool makePrivateFolder(const QString& folder, QString* error) {
  // mkdir and lstat below get the same encoded bytes, so the folder that is made and the one that
  // is checked go by one name.
  const QByteArray path = QFile::encodeName(folder);
  // A folder left by an earlier run gives EEXIST, which is no error here; it goes on to the checks
  // below like a new one.
  if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
    *error = QStringLiteral("cannot create %1: %2").arg(folder, QString::fromLocal8Bit(strerror(errno)));
    return false;
  }
  // lstat does not follow a symbolic link, so a link standing in the folder's place fails the
  // directory test even when it points to a folder of this user's.
  struct stat status {};
  if (::lstat(path.constData(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::getuid()) {
    *error = QStringLiteral("%1 is not a private folder of this user").arg(folder);
    return false;
  }
  // 0077 covers the bits of group and others: a folder of mode 0755 leaves 0055 and is changed to
  // 0700, one of mode 0700 leaves 0 and is not touched.
  if ((status.st_mode & 0077) != 0 && ::chmod(path.constData(), 0700) != 0) {
    *error = QStringLiteral("cannot make %1 private").arg(folder);
    return false;
  }
  return true;
}

// The lock the instance holds for its whole life; -1 when another process holds it.
int takeInstanceLock() {
  const QByteArray path = QFile::encodeName(channelLockPath());
  // A flock lasts as long as a descriptor of this open file exists. Without O_CLOEXEC a program
  // started by the instance could inherit it and keep the lock after the instance has died.
  const int descriptor = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  // A failed open gives the same -1 as a held lock, so claim keeps trying until its wait runs out.
  if (descriptor < 0) return -1;
  int result = 0;
  // LOCK_NB makes flock return at once when the lock is taken; only a call broken off by a signal
  // is repeated.
  do {
    result = ::flock(descriptor, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    ::close(descriptor);
    return -1;
  }
  // The open descriptor is the lock, so the caller has to keep it. The lock file stays on disk and
  // means nothing by itself.
  return descriptor;
}

// Asks the kernel which user the other end of the socket ran as when it connected. A query that
// fails counts as another user.
bool peerIsThisUser(const QLocalSocket& socket) {
  struct ucred credentials {};
  socklen_t length = sizeof credentials;
  const int descriptor = static_cast<int>(socket.socketDescriptor());
  if (descriptor < 0 || ::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
  return credentials.uid == ::getuid();
}

// The length counts the JSON alone. An empty list becomes {"paths":[]}, 12 bytes, so the header is
// 00 00 00 0C and the message 16 bytes long.
QByteArray channelMessage(const QList<OpenItem>& items) {
  const QJsonObject object{
      {QStringLiteral("paths"), QJsonArray::fromStringList(OpenRequests::argumentsFromItems(items))}};
  const QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Compact);
  QByteArray message(4, '\0');
  qToBigEndian<quint32>(static_cast<quint32>(json.size()), message.data());
  return message + json;
}

// The items of a message body; nothing when it is not {"paths": [texts]}.
std::optional<QList<OpenItem>> channelItems(const QByteArray& body) {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(body, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  // A missing "paths" gives an undefined value, which is no array, so the body is refused. An
  // empty array is accepted and becomes the empty list of the reopen event.
  const QJsonValue paths = document.object().value(QStringLiteral("paths"));
  if (!paths.isArray()) return std::nullopt;
  QStringList arguments;
  for (const QJsonValue& each : paths.toArray()) {
    // One entry that is not a text refuses the whole message, so a list is never delivered in
    // part.
    if (!each.isString()) return std::nullopt;
    arguments.append(each.toString());
  }
  // Paths arrive absolute; anything relative names no file here.
  return OpenRequests::itemsFromArguments(arguments, QString());
}

}  // namespace

QString InstanceChannel::socketFolder() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  // A relative or unset XDG_RUNTIME_DIR falls through to the temporary directory. Users share that
  // one, so the user's number is appended, as in "-1000", to keep their folders apart.
  if (runtime.startsWith(QLatin1Char('/'))) return runtime + QLatin1Char('/') + platform::applicationIdentifier();
  return QDir::tempPath() + QLatin1Char('/') + platform::applicationIdentifier() + QLatin1Char('-') +
         QString::number(::getuid());
}

QString InstanceChannel::socketPath() { return socketFolder() + QStringLiteral("/instance.sock"); }

InstanceChannel::InstanceChannel(QObject* parent) : QObject(parent) {
  // The empty list needs its own branch, because OpenRequests::deliver ignores an empty list.
  receiver_ = [](const QList<OpenItem>& items) {
    if (items.isEmpty()) {
      OpenRequests::shared().deliverReopen();
    } else {
      OpenRequests::shared().deliver(items);
    }
  };
}

InstanceChannel::~InstanceChannel() { close(); }

void InstanceChannel::setReceiver(Receiver receiver) { receiver_ = std::move(receiver); }

bool InstanceChannel::isListening() const { return server_ && server_->isListening(); }

// Also cleans up after a failed listen, and may be called repeatedly because both members are
// reset. The server goes before the lock, so no other launch can get the lock while this process
// still listens.
void InstanceChannel::close() {
  if (server_) {
    server_->close();
    delete server_;
    server_ = nullptr;
  }
  if (lockDescriptor_ >= 0) {
    ::close(lockDescriptor_);
    lockDescriptor_ = -1;
  }
}

InstanceChannel::Forwarding InstanceChannel::forward(const QList<OpenItem>& items) {
  QLocalSocket socket;
  socket.connectToServer(socketPath());
  // A missing socket file and a stale one that nobody listens on both end here; claim tells them
  // from a starting instance by the lock.
  if (!socket.waitForConnected(1000)) return Forwarding::noInstance;

  // Writing and waiting for the answer share this one deadline: if the write takes 2000 of the
  // 5000 ms, 3000 are left for the answer.
  const QDeadlineTimer deadline(acknowledgementTimeoutMs);
  socket.write(channelMessage(items));
  while (socket.bytesToWrite() > 0 && socket.state() == QLocalSocket::ConnectedState) {
    // The remaining time can reach 0 between the loop's test and this call, so the wait is held to
    // at least 1 ms.
    if (!socket.waitForBytesWritten(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1)))) break;
    if (deadline.hasExpired()) break;
  }
  while (socket.bytesAvailable() < 1 && !deadline.hasExpired()) {
    if (!socket.waitForReadyRead(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1)))) break;
  }
  char answer = 0;
  // A server that drops the connection sends no byte, so a refused message ends as unacknowledged,
  // just like a timeout.
  if (socket.bytesAvailable() >= 1 && socket.read(&answer, 1) == 1 && answer == channelAcknowledgement) {
    return Forwarding::delivered;
  }
  return Forwarding::unacknowledged;
}

InstanceChannel::ClaimResult InstanceChannel::claim(const QList<OpenItem>& items) {
  Q_ASSERT(platform::isMainThread());
  // Without this, a second claim would connect to its own server and block the very thread that
  // has to answer.
  if (isListening()) return {Claim::instance, {}};
  QString error;
  if (!makePrivateFolder(socketFolder(), &error)) {
    return {Claim::unavailable, QStringLiteral("The running instance cannot be reached: %1.").arg(error)};
  }
  const QDeadlineTimer starting(channelStartingInstanceWaitMs);
  for (;;) {
    // Forwarding is tried before the lock in each round, so a launch that lost the race for the
    // lock reaches the winner as soon as it listens.
    switch (forward(items)) {
      case Forwarding::delivered:
        return {Claim::forwarded, {}};
      case Forwarding::unacknowledged:
        // No second try here: the instance may have taken the items already, and sending them
        // again could open them twice.
        return {Claim::unacknowledged, QStringLiteral("The running instance does not answer.")};
      case Forwarding::noInstance:
        break;
    }
    // Nothing answers: the socket is stale when no living instance holds the lock.
    lockDescriptor_ = takeInstanceLock();
    if (lockDescriptor_ >= 0) {
      if (listen(&error)) return {Claim::instance, {}};
      // Lets go of the lock as well as the server, so that another launch can still become the
      // instance.
      close();
      return {Claim::unavailable, QStringLiteral("Cannot listen for other launches: %1.").arg(error)};
    }
    // Another launch holds the lock and is about to listen.
    if (starting.hasExpired()) {
      return {Claim::unacknowledged, QStringLiteral("Another instance is starting but does not answer.")};
    }
    QThread::msleep(50);
  }
}

bool InstanceChannel::listen(QString* error) {
  // The file of a dead instance would make listen fail. Removing it is right only while this
  // process holds the lock; otherwise it would cut off a living instance.
  QLocalServer::removeServer(socketPath());
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(socketPath())) {
    *error = server_->errorString();
    return false;
  }
  connect(server_, &QLocalServer::newConnection, this, &InstanceChannel::acceptConnections);
  return true;
}

// One signal may stand for several connections, so all waiting ones are taken. server_ is tested
// on each pass because serving can run the receiver, which may close the channel.
void InstanceChannel::acceptConnections() {
  while (server_ && server_->hasPendingConnections()) serve(server_->nextPendingConnection());
}

void InstanceChannel::serve(QLocalSocket* socket) {
  connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
  if (!peerIsThisUser(*socket)) {
    socket->abort();
    socket->deleteLater();
    return;
  }
  // A connection that never completes its message is dropped.
  QTimer::singleShot(channelMessageTimeoutMs, socket, [socket] { socket->abort(); });
  connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readMessage(socket); });
  // Bytes that came in before the connection above was made may raise no further signal, so they
  // are looked at now.
  if (socket->bytesAvailable() > 0) readMessage(socket);
}

void InstanceChannel::readMessage(QLocalSocket* socket) {
  if (socket->property("answered").toBool()) return;
  if (socket->bytesAvailable() < 4) return;
  char header[4];
  // peek leaves the header in the buffer. When the body is still incomplete, the next readyRead
  // finds the same four bytes at the front again.
  socket->peek(header, 4);
  const quint32 length = qFromBigEndian<quint32>(header);
  // Checked before waiting for the body, so an oversized message is not collected first: 1048576
  // is still taken, 1048577 is dropped.
  if (length > maximumMessageSize) {
    socket->abort();
    return;
  }
  // A length of 12 needs 16 bytes in the buffer; until then each call returns and leaves them
  // there.
  if (socket->bytesAvailable() < 4 + static_cast<qint64>(length)) return;
  socket->skip(4);
  const std::optional<QList<OpenItem>> items = channelItems(socket->read(length));
  if (!items) {
    socket->abort();
    return;
  }
  socket->setProperty("answered", true);
  // The answer goes out before the receiver runs, because the client waits only
  // acknowledgementTimeoutMs and opening windows may take longer.
  socket->write(&channelAcknowledgement, 1);
  socket->flush();
  socket->disconnectFromServer();
  if (receiver_) {
    // Runs a copy, since the receiver may call setReceiver and so replace the function that is
    // running.
    const Receiver receiver = receiver_;
    receiver(*items);
  }
}

}  // namespace nv
