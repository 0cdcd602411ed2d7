// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The HTTPS exchange behind PluginNetworkAccess::request, on a fresh libcurl
// easy handle per call. The transport options exist for tests, which reach
// a loopback server under a real host name: PluginNetworkAccess::request
// always uses the defaults.
#include <QByteArrayView>
#include <QString>
#include <chrono>
#include <stop_token>

#include "Editor/plugins/PluginNetworkAccess.h"

namespace nv::pluginnetwork {

struct TransportOptions {
  // Certificate authorities to trust instead of the system store.
  QString caFile;
  // A CURLOPT_CONNECT_TO entry ("HOST:PORT:ADDRESS:PORT"): connect there
  // instead, directly (no proxy from the environment), while the URL, the
  // Host header and the certificate check keep the request's host.
  QString connectTo;
  std::chrono::milliseconds timeout{std::chrono::seconds(PluginNetworkAccess::timeoutSeconds)};
};

class HttpsExchange {
 public:
  static PluginNetworkAccess::Response perform(const PluginNetworkAccess::PreparedRequest& prepared,
                                               std::stop_token stop, const TransportOptions& options);
};

// Whether the URL a response came from keeps the request's origin: scheme
// https, the same host (in any case) and the same port (443 when absent).
bool keepsOrigin(QByteArrayView requestURL, QByteArrayView responseURL);

}  // namespace nv::pluginnetwork
