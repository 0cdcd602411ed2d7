// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/HttpsTestServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <atomic>
#include <thread>

namespace nv::testing {

namespace {

// Counts a run as good only if it finished within 60 seconds, exited normally and returned 0. Both
// output channels are merged, so the error text carries what openssl printed to stderr too.
bool runOpenssl(const QStringList& arguments, QString& error) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(QStringLiteral("openssl"), arguments);
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    error = QStringLiteral("openssl %1 failed: %2 %3")
                .arg(arguments.join(u' '), process.errorString(), QString::fromLocal8Bit(process.readAll()));
    return false;
  }
  return true;
}

}  // namespace

// Writes one config file, then runs openssl three times: a self-signed authority, a server key
// with its request, and the authority's signature on that request. Each step reads files the one
// before wrote, so the first failure ends the chain and its error is kept.
std::optional<TestCertificates> TestCertificates::make(const QString& folder, const QString& host, QString& error) {
  const QDir dir(folder);
  const QString config = dir.filePath(QStringLiteral("openssl.cnf"));
  QFile file(config);
  if (!file.open(QIODevice::WriteOnly)) {
    error = QStringLiteral("cannot write %1").arg(config);
    return std::nullopt;
  }
  file.write(QStringLiteral("[req]\n"
                            "distinguished_name = dn\n"
                            "prompt = no\n"
                            "[dn]\n"
                            "CN = Norvel Test Authority\n"
                            "[authority]\n"
                            "basicConstraints = critical,CA:TRUE\n"
                            "keyUsage = critical,keyCertSign,cRLSign\n"
                            "subjectKeyIdentifier = hash\n"
                            "[server]\n"
                            "subjectAltName = DNS:%1\n"
                            "basicConstraints = CA:FALSE\n"
                            "keyUsage = critical,digitalSignature\n"
                            "extendedKeyUsage = serverAuth\n"
                            "subjectKeyIdentifier = hash\n"
                            "authorityKeyIdentifier = keyid\n")
                 .arg(host)
                 .toUtf8());
  // Closed here so the buffered text is on disk before openssl reads it.
  file.close();
  TestCertificates result{dir.filePath(QStringLiteral("ca.pem")), dir.filePath(QStringLiteral("server.pem")),
                          dir.filePath(QStringLiteral("server.key"))};
  const QString caKey = dir.filePath(QStringLiteral("ca.key"));
  const QString request = dir.filePath(QStringLiteral("server.csr"));
  // Without -nodes openssl would want a passphrase for the key files, and the server loads its key
  // with none.
  const QStringList newKey{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
  if (!runOpenssl(QStringList{"req", "-config", config, "-x509", "-extensions", "authority", "-days", "2"} + newKey +
                      QStringList{"-keyout", caKey, "-out", result.caFile},
                  error) ||
      !runOpenssl(QStringList{"req", "-config", config, "-new", "-subj", "/CN=" + host} + newKey +
                      QStringList{"-keyout", result.keyFile, "-out", request},
                  error) ||
      !runOpenssl({"x509", "-req", "-in", request, "-CA", result.caFile, "-CAkey", caKey, "-set_serial", "4096",
                   "-days", "2", "-extfile", config, "-extensions", "server", "-out", result.certificateFile},
                  error)) {
    return std::nullopt;
  }
  return result;
}

// One thread accepts and serves connections one at a time, one request each. The mutex guards
// reply, last and served, which tests use from their own thread; the atomics tell the loop to end
// and the destructor which connection is open.
struct HttpsTestServer::Private {
  SSL_CTX* context = nullptr;
  int listener = -1;
  int wake[2] = {-1, -1};
  quint16 port = 0;
  std::atomic<int> connection{-1};
  std::atomic<bool> finishing{false};
  std::thread thread;
  mutable QMutex mutex;
  Reply reply;
  std::optional<Request> last;
  int served = 0;

  void run() {
    while (!finishing) {
      pollfd fds[2] = {{listener, POLLIN, 0}, {wake[0], POLLIN, 0}};
      // The byte in the wake pipe is never read, so the pipe stays readable and ends this wait as
      // well as the one on a held connection.
      if (::poll(fds, 2, -1) < 0 || fds[1].revents) return;
      const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      connection = fd;
      serve(fd);
      // Cleared before the close, since the system may give the same number to another descriptor
      // afterwards.
      connection = -1;
      ::close(fd);
    }
  }

  void serve(int fd) {
    SSL* ssl = SSL_new(context);
    SSL_set_fd(ssl, fd);
    // A client that refuses the certificate fails here and leaves the request count as it was.
    if (SSL_accept(ssl) == 1) {
      if (std::optional<Request> request = read(ssl)) {
        Reply answer;
        {
          // The request is recorded before the reply goes out, so a client that has its answer
          // finds it already counted. The reply is copied so that a slow write does not hold the
          // lock.
          QMutexLocker lock(&mutex);
          last = std::move(request);
          ++served;
          answer = reply;
        }
        if (write(ssl, answer.bytes)) {
          if (answer.holdOpen) {
            // Waits until the client sends more or closes, or the server ends. No TLS closing
            // message is sent on this path.
            pollfd fds[2] = {{fd, POLLIN, 0}, {wake[0], POLLIN, 0}};
            ::poll(fds, 2, -1);
          } else {
            SSL_shutdown(ssl);
          }
        }
      }
    }
    SSL_free(ssl);
    // OpenSSL keeps its error queue per thread, so leftovers of this connection would otherwise
    // meet the next one.
    ERR_clear_error();
  }

  // Empty bytes succeed without sending anything.
  static bool write(SSL* ssl, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
      const int written = SSL_write(ssl, bytes.constData() + done, int(bytes.size() - done));
      if (written <= 0) return false;
      done += written;
    }
    return true;
  }

  // Reads up to the blank line, then the body by Content-Length. With "POST /a HTTP/1.1",
  // "Content-Length: 5" and "hel" received so far, headEnd is 35, the body starts at 39 with 3
  // bytes, and reading goes on until it has 5. A connection that ends early gives nullopt.
  static std::optional<Request> read(SSL* ssl) {
    QByteArray received;
    char buffer[16384];
    qsizetype headEnd = -1;
    while ((headEnd = received.indexOf("\r\n\r\n")) < 0) {
      const int count = SSL_read(ssl, buffer, sizeof buffer);
      if (count <= 0) return std::nullopt;
      received.append(buffer, count);
    }
    Request request;
    const QList<QByteArray> lines = received.first(headEnd).split('\n');
    const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
    request.method = start.value(0);
    request.target = start.value(1);
    qsizetype length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
      // Only the first colon divides, so "Host: localhost:8443" keeps its port in the value.
      const qsizetype colon = lines[i].indexOf(':');
      if (colon < 0) continue;
      const QByteArray name = lines[i].first(colon);
      const QByteArray value = lines[i].sliced(colon + 1).trimmed();
      request.headers.append({name, value});
      if (name.toLower() == "content-length") length = value.toLongLong();
    }
    request.body = received.sliced(headEnd + 4);
    while (request.body.size() < length) {
      const int count = SSL_read(ssl, buffer, sizeof buffer);
      if (count <= 0) return std::nullopt;
      request.body.append(buffer, count);
    }
    return request;
  }
};

// On failure error is set, the thread is not started and port() stays 0.
HttpsTestServer::HttpsTestServer(const TestCertificates& certificates, QString& error) : d_(new Private) {
  // A client that leaves mid-reply must not end the test program.
  ::signal(SIGPIPE, SIG_IGN);
  d_->context = SSL_CTX_new(TLS_server_method());
  if (!d_->context ||
      SSL_CTX_use_certificate_chain_file(d_->context, QFile::encodeName(certificates.certificateFile)) != 1 ||
      SSL_CTX_use_PrivateKey_file(d_->context, QFile::encodeName(certificates.keyFile), SSL_FILETYPE_PEM) != 1) {
    error = QStringLiteral("the server certificate does not load");
    return;
  }
  d_->listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // The port is left at zero, so the system picks a free one and getsockname reports it.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (d_->listener < 0 || ::bind(d_->listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(d_->listener, 8) != 0 ||
      ::getsockname(d_->listener, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
      ::pipe2(d_->wake, O_CLOEXEC) != 0) {
    error = QStringLiteral("cannot listen on 127.0.0.1");
    return;
  }
  d_->port = ntohs(address.sin_port);
  // Started last, because the loop reads the context, listener and pipe without a lock.
  d_->thread = std::thread([this] { d_->run(); });
}

HttpsTestServer::~HttpsTestServer() {
  // The flag is set before the wake byte, and the shutdown frees a thread blocked on a silent
  // client. Descriptors and context go only after the join, as the thread uses them until then.
  d_->finishing = true;
  if (d_->wake[1] >= 0) (void)::write(d_->wake[1], "x", 1);
  const int connection = d_->connection;
  if (connection >= 0) ::shutdown(connection, SHUT_RDWR);
  if (d_->thread.joinable()) d_->thread.join();
  for (const int fd : {d_->listener, d_->wake[0], d_->wake[1]}) {
    if (fd >= 0) ::close(fd);
  }
  SSL_CTX_free(d_->context);
}

quint16 HttpsTestServer::port() const { return d_->port; }

// Applies to requests read from now on and is repeated until replaced.
void HttpsTestServer::setReply(Reply reply) {
  QMutexLocker lock(&d_->mutex);
  d_->reply = std::move(reply);
}

// Ends the thread before closing the listener it polls. The port number and recorded requests stay
// readable, and the -1 keeps the destructor from closing the listener twice.
void HttpsTestServer::stop() {
  d_->finishing = true;
  (void)::write(d_->wake[1], "x", 1);
  if (d_->thread.joinable()) d_->thread.join();
  ::close(d_->listener);
  d_->listener = -1;
}

std::optional<HttpsTestServer::Request> HttpsTestServer::lastRequest() const {
  QMutexLocker lock(&d_->mutex);
  return d_->last;
}

// Counts requests read in full, even where writing the reply failed.
int HttpsTestServer::requestCount() const {
  QMutexLocker lock(&d_->mutex);
  return d_->served;
}

}  // namespace nv::testing
