// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A real HTTPS server on 127.0.0.1 for tests of outgoing requests, with a
// certificate authority made for the test: no test ever reaches the
// internet. The server answers one connection at a time with the raw bytes
// it was given, and records each request it read.
#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <utility>

namespace nv::testing {

// A certificate authority and a server certificate for `host` signed by it,
// made by the openssl program in `folder`; nothing, with `error` set, when
// the program fails.
struct TestCertificates {
  QString caFile;
  QString certificateFile;
  QString keyFile;

  static std::optional<TestCertificates> make(const QString& folder, const QString& host, QString& error);
};

class HttpsTestServer {
 public:
  struct Request {
    QByteArray method;
    QByteArray target;
    QList<std::pair<QByteArray, QByteArray>> headers;  // as received, in order
    QByteArray body;
  };
  struct Reply {
    QByteArray bytes;       // written as they are after the request was read
    bool holdOpen = false;  // then keep the connection until the client leaves
  };

  // Listens on an ephemeral port of 127.0.0.1; `error` says what failed.
  HttpsTestServer(const TestCertificates& certificates, QString& error);
  ~HttpsTestServer();
  HttpsTestServer(const HttpsTestServer&) = delete;
  HttpsTestServer& operator=(const HttpsTestServer&) = delete;

  quint16 port() const;
  // The reply to every later request.
  void setReply(Reply reply);
  // Closes the listening socket: later connections are refused.
  void stop();
  // The last request read in full.
  std::optional<Request> lastRequest() const;
  // How many requests were read in full.
  int requestCount() const;

 private:
  struct Private;
  std::unique_ptr<Private> d_;
};

}  // namespace nv::testing
