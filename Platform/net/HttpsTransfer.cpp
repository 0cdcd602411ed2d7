// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/net/HttpsTransfer.h"

namespace nv::platform {

// Prepares a libcurl handle and returns it even when an option was refused: each call to set folds
// its result into one flag, so the caller has to check isReady before performing the transfer. The
// object owns the handle and the data its options point to.
std::unique_ptr<HttpsTransfer> HttpsTransfer::make(const QByteArray& url, const HttpsEndpoint& endpoint,
                                                   std::chrono::milliseconds timeout) {
  // The static runs the global start once and remembers a failure, so later calls return nothing
  // too.
  static const bool started = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!started) return nullptr;
  std::unique_ptr<HttpsTransfer> transfer(new HttpsTransfer);
  transfer->handle_ = curl_easy_init();
  if (!transfer->handle_) return nullptr;
  transfer->url_ = url;
  transfer->caFile_ = endpoint.caFile.toUtf8();

  transfer->set(CURLOPT_URL, transfer->url_.constData());
  transfer->set(CURLOPT_PROTOCOLS_STR, "https");
  transfer->set(CURLOPT_REDIR_PROTOCOLS_STR, "https");
  transfer->set(CURLOPT_NETRC, long(CURL_NETRC_IGNORED));
  transfer->set(CURLOPT_SSL_VERIFYPEER, 1L);
  transfer->set(CURLOPT_SSL_VERIFYHOST, 2L);
  transfer->set(CURLOPT_NOSIGNAL, 1L);
  transfer->set(CURLOPT_TIMEOUT_MS, long(timeout.count()));
  if (!transfer->caFile_.isEmpty()) transfer->set(CURLOPT_CAINFO, transfer->caFile_.constData());
  if (!endpoint.connectTo.isEmpty()) {
    transfer->connectTo_ = curl_slist_append(nullptr, endpoint.connectTo.toUtf8().constData());
    transfer->ready_ = transfer->ready_ && transfer->connectTo_;
    transfer->set(CURLOPT_CONNECT_TO, transfer->connectTo_);
    transfer->set(CURLOPT_PROXY, "");
  }
  return transfer;
}

HttpsTransfer::~HttpsTransfer() {
  if (handle_) curl_easy_cleanup(handle_);
  // Freed after the handle, because libcurl keeps a pointer to this list rather than a copy.
  curl_slist_free_all(connectTo_);
}

}  // namespace nv::platform
