// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/plugins/PluginNetworkAccess.h"

#include <algorithm>

#include "Editor/plugins/JSONDecoder.h"
#include "Editor/plugins/JSONValue.h"
#include "Editor/plugins/PluginErrorCodes.h"
#include "Editor/plugins/PluginKitError.h"
#include "Editor/plugins/PluginNetworkTransport.h"

namespace nv::PluginNetworkAccess {

namespace {

[[noreturn]] void failHost() { throw PluginKitError(plugincode::networkHost, "Use an HTTPS URL on an approved host."); }
[[noreturn]] void failMethod() { throw PluginKitError(plugincode::networkMethod, "Use GET without a body or POST."); }
[[noreturn]] void failHeaders() {
  throw PluginKitError(plugincode::networkHeaders, "Use valid Accept or Content-Type headers.");
}

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Walks the labels by their dots and decides at the last one, where no further dot is found. An
// empty host or a trailing dot produces an empty label and fails.
bool validHostBytes(QByteArrayView host) {
  if (host.size() > 253) return false;
  qsizetype labels = 0;
  qsizetype start = 0;
  while (true) {
    qsizetype end = host.indexOf('.', start);
    const bool last = end < 0;
    if (last) end = host.size();
    const QByteArrayView label = host.sliced(start, end - start);
    if (label.isEmpty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    for (const char c : label) {
      if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != '-') return false;
    }
    ++labels;
    if (last) return labels >= 2 && isAsciiLetter(label.front());
    start = end + 1;
  }
}

// The characters RFC 3986 allows in a path, query and host name besides
// percent escapes: unreserved, sub-delims, ":" and "@".
bool isPathCharacter(char c) {
  return isAsciiLetter(c) || isAsciiDigit(c) || QByteArrayView("-._~!$&'()*+,;=:@").contains(c);
}

// Every byte is a path character, "/" or "?" (a query may hold both), or
// the start of a complete percent escape.
bool validPathAndQuery(QByteArrayView text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%') {
      // Both digits must lie inside the text: "%41" passes, "%4" fails on the bound. The skip of
      // two, plus the loop's own step, lands just after the escape.
      if (i + 2 >= text.size() || !isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2])) return false;
      i += 2;
    } else if (!isPathCharacter(c) && c != '/' && c != '?') {
      return false;
    }
  }
  return true;
}

// The host of an absolute https URL with no user information, no fragment
// and port 443 (explicit or implied), as written; none for anything else.
// Nothing is repaired: a byte RFC 3986 does not allow where it stands fails.
std::optional<QByteArrayView> httpsHost(QByteArrayView url) {
  const qsizetype colon = url.indexOf(':');
  // The colon at index 5 proves that five bytes precede it, so first(5) stays in range; "http:"
  // has its colon at 4 and stops here. The scheme may be in any case.
  if (colon != 5 || url.first(5).toByteArray().toLower() != "https") return std::nullopt;
  if (!url.sliced(colon + 1).startsWith("//")) return std::nullopt;
  if (url.contains('#')) return std::nullopt;
  const QByteArrayView rest = url.sliced(colon + 3);
  qsizetype authorityEnd = 0;
  while (authorityEnd < rest.size() && rest[authorityEnd] != '/' && rest[authorityEnd] != '?') ++authorityEnd;
  // The authority ends at the first "/" or "?", so a query directly after the host is accepted.
  // With neither, the authority is the whole rest and the path is empty.
  const QByteArrayView authority = rest.first(authorityEnd);
  if (!validPathAndQuery(rest.sliced(authorityEnd))) return std::nullopt;
  if (authority.contains('@')) return std::nullopt;
  QByteArrayView host = authority;
  // Splitting at the last colon leaves any earlier colon in the host, where the label check in
  // prepare refuses it.
  const qsizetype portColon = authority.lastIndexOf(':');
  if (portColon >= 0) {
    host = authority.first(portColon);
    const QByteArrayView digits = authority.sliced(portColon + 1);
    qint64 value = 0;
    for (const char c : digits) {
      if (!isAsciiDigit(c)) return std::nullopt;
      value = value * 10 + (c - '0');
      // Checking after each digit keeps the value small however many digits follow, so it cannot
      // overflow. Leading zeros are harmless to the value: "0443" counts as 443.
      if (value > 65535) return std::nullopt;
    }
    // An empty port is the default one.
    if (!digits.isEmpty() && value != port) return std::nullopt;
  }
  if (host.isEmpty()) return std::nullopt;
  return host;
}

// Returns the fixed spelling, not the plugin's. "ACCEPT" and "accept" both become "Accept", which
// lets setHeader and the duplicate test compare names byte for byte.
std::optional<QByteArray> sentHeaderName(const QString& name) {
  for (const char* sent : {"Accept", "Content-Type"}) {
    if (name.compare(QLatin1StringView(sent), Qt::CaseInsensitive) == 0) return QByteArray(sent);
  }
  return std::nullopt;
}

bool validHeaderValue(QByteArrayView value) {
  if (value.isEmpty() || value.front() == ' ' || value.back() == ' ') return false;
  for (const char c : value) {
    // Refuses tabs, carriage returns and line feeds, which could otherwise end the header line
    // early. Non-ASCII bytes fail as well: they are negative where char is signed and above 0x7E
    // where it is not.
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

// A replaced value keeps its place in the sending order, and a name appears only once in the list.
void setHeader(std::vector<std::pair<QByteArray, QByteArray>>& headers, const QByteArray& name, QByteArray value) {
  for (auto& [existing, existingValue] : headers) {
    if (existing == name) {
      existingValue = std::move(value);
      return;
    }
  }
  headers.emplace_back(name, std::move(value));
}

}  // namespace

bool validHost(QStringView host) {
  const QByteArray bytes = host.toUtf8();
  return validHostBytes(bytes);
}

// Checks run in the order URL, host, method and body, then headers; the first failure throws, so a
// request is returned only when all have passed.
PreparedRequest prepare(const QString& url, const QString& method, const std::optional<QString>& body,
                        const QStringList& allowedHosts, const QMap<QString, QString>& headers) {
  PreparedRequest prepared;
  prepared.url_ = url.toUtf8();
  const QByteArray& urlBytes = prepared.url_;
  if (urlBytes.size() > maximumURLBytes) failHost();
  for (const char c : urlBytes) {
    if (c < 0x21 || c > 0x7E || c == '\\') failHost();
  }
  // The result is a view into the bytes of prepared.url_, which must stay unchanged while it is
  // used; host_ later takes its own copy.
  const std::optional<QByteArrayView> host = httpsHost(urlBytes);
  if (!host || !validHostBytes(*host)) failHost();
  const QByteArray lowerHost = host->toByteArray().toLower();
  // The whole host must match, ignoring case. An entry "example.com" does not admit
  // "api.example.com", and an empty list admits nothing.
  const bool allowed = std::any_of(allowedHosts.begin(), allowedHosts.end(), [&](const QString& entry) {
    return validHost(entry) && entry.toUtf8().toLower() == lowerHost;
  });
  if (!allowed) failHost();
  prepared.host_ = host->toByteArray();

  if (method == u"POST") {
    // A POST may come without a body. An empty but present body is kept as a body, so it still
    // receives the default Content-Type below.
    if (body) {
      prepared.body_ = body->toUtf8();
      if (prepared.body_->size() > maximumRequestBytes) {
        throw PluginKitError(plugincode::networkLimit, "The request exceeds its byte limit.");
      }
    }
  } else if (method != u"GET" || body) {
    failMethod();
  }
  prepared.method_ = method.toUtf8();

  prepared.headers_.emplace_back("Cache-Control", "no-store");
  // The default goes in before the plugin's headers so that setHeader can replace it with the
  // plugin's own Content-Type.
  if (prepared.body_) prepared.headers_.emplace_back("Content-Type", "application/json; charset=utf-8");
  QList<QByteArray> seen;
  qsizetype headerBytes = 0;
  for (auto it = headers.begin(); it != headers.end(); ++it) {
    const std::optional<QByteArray> name = sentHeaderName(it.key());
    // The map may hold "accept" and "Accept" as separate keys, so duplicates are looked for after
    // the names are unified. The default Content-Type is not in this list and does not count as
    // one.
    if (!name || seen.contains(*name)) failHeaders();
    QByteArray value = it.value().toUtf8();
    if (!validHeaderValue(value)) failHeaders();
    seen.append(*name);
    // Only the plugin's headers count: "Accept" with "text/html" adds 6 + 9 = 15 bytes.
    headerBytes += name->size() + value.size();
    if (headerBytes > maximumHeaderBytes) {
      throw PluginKitError(plugincode::networkLimit, "The request headers exceed their byte limit.");
    }
    setHeader(prepared.headers_, *name, std::move(value));
  }
  return prepared;
}

void validate(const QString& url, const QString& method, const std::optional<QString>& body,
              const QStringList& allowedHosts, const QMap<QString, QString>& headers) {
  // Runs the full preparation and drops the request, so a result being authorized meets the same
  // checks as a request being sealed.
  prepare(url, method, body, allowedHosts, headers);
}

Response request(const PreparedRequest& prepared, std::stop_token stop) {
  return pluginnetwork::HttpsExchange::perform(prepared, std::move(stop), {});
}

JSONValue Response::toJSON() const {
  return JSONValue::object({{"status", JSONValue::integer(status)}, {"body", JSONValue::string(body)}});
}

Response Response::decode(const JSONDecoder& decoder) {
  // Braced initialisers are evaluated left to right, so the status is read first and its error is
  // the one reported if both members are bad.
  return {decoder.member(u"status").integer(), decoder.member(u"body").string()};
}

}  // namespace nv::PluginNetworkAccess
