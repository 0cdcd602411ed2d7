// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The only way a plugin reaches the network: HTTPS to a host its manifest
// lists, on port 443, after the user has approved the exact request. A
// request is first checked and sealed by `prepare`; the user is shown its
// `approval`; only then does `request` perform it, over a fresh client that
// keeps no cookies, cache, credentials or connections and follows no
// redirect. Failures are PluginKitErrors with an empty path; a stopped
// request ends with nv::CancellationError.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>
#include <stop_token>
#include <utility>
#include <vector>

namespace nv {
class JSONDecoder;
class JSONValue;
}  // namespace nv

namespace nv::pluginnetwork {
class HttpsExchange;
}

namespace nv::PluginNetworkAccess {

inline constexpr qsizetype maximumRequestBytes = 65536;    // request body, UTF-8 bytes
inline constexpr qsizetype maximumResponseBytes = 131072;  // response body, bytes
inline constexpr qsizetype maximumURLBytes = 4096;
inline constexpr qsizetype maximumHeaderBytes = 8192;  // names and values the plugin supplies
inline constexpr int port = 443;                       // the only port, explicit or implied
inline constexpr int timeoutSeconds = 15;              // the whole exchange

// What the user approves.
struct Approval {
  QString host;  // as written in the URL (percent-encoded form)
  QString url;
  QString method;  // "GET" or "POST"
  // Every header set on the request: "Cache-Control" always, "Content-Type"
  // and "Accept" when set.
  QMap<QString, QString> headers;
  // The body with controls made visible: tab and line feed stay, any other
  // Cc, Cf, Zl or Zp scalar is shown as \u{%04X}. Absent without a body.
  std::optional<QString> body;
  qint64 bodyBytes = 0;              // bytes that will be sent
  bool escapedBodyControls = false;  // `body` differs from the text sent

  friend bool operator==(const Approval&, const Approval&) = default;
};

struct Response {
  qint64 status = 0;  // any status outside 300-399, error statuses included
  QString body;

  // {"status": integer, "body": string} in that order; reading ignores other
  // members.
  JSONValue toJSON() const;
  static Response decode(const JSONDecoder& decoder);

  friend bool operator==(const Response&, const Response&) = default;
};

// A request that passed every check, sealed: callers read only its
// approval, and the bytes sent are exactly those it describes. The value is
// immutable and could be performed again, each time independently; the
// plugin controller performs an approved request exactly once.
class PreparedRequest {
 public:
  Approval approval() const;

 private:
  friend class pluginnetwork::HttpsExchange;
  friend PreparedRequest prepare(const QString&, const QString&, const std::optional<QString>&, const QStringList&,
                                 const QMap<QString, QString>&);
  PreparedRequest() = default;

  QByteArray url_;
  QByteArray host_;
  QByteArray method_;
  std::vector<std::pair<QByteArray, QByteArray>> headers_;  // in the order they are sent
  std::optional<QByteArray> body_;
};

// At most 253 bytes; at least two "."-separated labels of 1 to 63 ASCII
// letters, digits and "-", none starting or ending with "-"; the last label
// starting with a letter. IP addresses and single labels never pass.
bool validHost(QStringView host);

// The checks of `prepare` alone. Throws "network-host", "network-method",
// "network-limit" or "network-headers".
void validate(const QString& url, const QString& method, const std::optional<QString>& body,
              const QStringList& allowedHosts, const QMap<QString, QString>& headers);

// Checks a plugin's request against the fixed rules and `allowedHosts` (the
// manifest's hosts; entries that are not valid hosts match nothing) and
// seals it. Headers may only be Accept and Content-Type (names in any case);
// a POST body is sent as JSON unless the plugin gives a Content-Type.
PreparedRequest prepare(const QString& url, const QString& method, const std::optional<QString>& body,
                        const QStringList& allowedHosts, const QMap<QString, QString>& headers);

// Performs an approved request and waits for its end (run it on a worker).
// Statuses 300-399 are "network-redirect"; a body over 128 KiB or not UTF-8,
// a transport failure or timeout are errors; `stop` ends the exchange with
// nv::CancellationError.
Response request(const PreparedRequest& prepared, std::stop_token stop);

}  // namespace nv::PluginNetworkAccess
