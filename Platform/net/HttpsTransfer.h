// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One HTTPS transfer over a libcurl easy handle, with what every transfer of
// ours shares: https only (redirects too), certificates and host names
// checked, no .netrc, no signals, and the test hooks for another certificate
// authority and a redirected connection. The caller adds its own options and
// callbacks and runs `curl_easy_perform` on the handle.
#include <curl/curl.h>

#include <QByteArray>
#include <QString>
#include <chrono>
#include <memory>

namespace nv::platform {

struct HttpsEndpoint {
  // Certificate authorities to trust instead of the system store (tests).
  QString caFile;
  // A CURLOPT_CONNECT_TO entry ("HOST:PORT:ADDRESS:PORT"): connect there
  // instead, directly (no proxy from the environment), while the URL, the
  // Host header and the certificate check keep the request's host (tests).
  QString connectTo;
};

class HttpsTransfer {
 public:
  // Nothing when libcurl cannot start or cannot make a handle.
  static std::unique_ptr<HttpsTransfer> make(const QByteArray& url, const HttpsEndpoint& endpoint,
                                             std::chrono::milliseconds timeout);
  ~HttpsTransfer();
  HttpsTransfer(const HttpsTransfer&) = delete;
  HttpsTransfer& operator=(const HttpsTransfer&) = delete;

  CURL* handle() const { return handle_; }
  // Sets one more option; a refused one makes `isReady` false.
  template <typename Value>
  void set(CURLoption name, Value value) {
    ready_ = ready_ && curl_easy_setopt(handle_, name, value) == CURLE_OK;
  }
  // Whether every option so far was taken.
  bool isReady() const { return ready_; }

 private:
  HttpsTransfer() = default;

  CURL* handle_ = nullptr;
  QByteArray url_;
  QByteArray caFile_;
  curl_slist* connectTo_ = nullptr;
  bool ready_ = true;
};

}  // namespace nv::platform
