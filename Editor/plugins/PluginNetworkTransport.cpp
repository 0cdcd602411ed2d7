// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/plugins/PluginNetworkTransport.h"

#include <curl/curl.h>

#include <QByteArray>
#include <memory>
#include <optional>

#include "Editor/plugins/PluginErrorCodes.h"
#include "Editor/plugins/PluginKitError.h"
#include "Platform/net/HttpsTransfer.h"
#include "Platform/runtime/CancellationError.h"
#include "Platform/text/Utf8.h"

namespace nv::pluginnetwork {

namespace {

using PluginNetworkAccess::maximumResponseBytes;

PluginKitError invalidResponse() {
  return PluginKitError(plugincode::networkResponse, "The server response is invalid.");
}
PluginKitError responseTooLarge() {
  return PluginKitError(plugincode::networkLimit, "The response exceeds its byte limit.");
}
PluginKitError transportFailure() { return PluginKitError(plugincode::networkFailure, "The HTTPS request failed."); }

// What keepsOrigin compares two URLs by. originOf returns one only when all three parts could be
// read, so a comparison never meets a half-filled origin.
struct Origin {
  QByteArray scheme;
  QByteArray host;
  long port = 0;
};

// One part of a parsed URL, copied: libcurl allocates the string, so it goes back through
// curl_free once the result holds its own bytes. A part that the URL lacks ends as nullopt.
std::optional<QByteArray> urlPart(CURLU* url, CURLUPart part, unsigned flags) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, flags) != CURLUE_OK || !text) return std::nullopt;
  QByteArray result(text);
  curl_free(text);
  return result;
}

// Scheme and host lower-cased, and the port, as libcurl reads the URL.
std::optional<Origin> originOf(QByteArrayView url) {
  const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), &curl_url_cleanup);
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.toByteArray().constData(), 0) != CURLUE_OK) {
    return std::nullopt;
  }
  const std::optional<QByteArray> scheme = urlPart(parsed.get(), CURLUPART_SCHEME, 0);
  const std::optional<QByteArray> host = urlPart(parsed.get(), CURLUPART_HOST, 0);
  // CURLU_DEFAULT_PORT supplies the scheme's port when the URL names none, so an https URL without
  // a port and one with ":443" both give 443.
  const std::optional<QByteArray> port = urlPart(parsed.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  bool numeric = false;
  const long portNumber = port ? port->toLong(&numeric) : 0;
  // numeric stays false when there was no port to convert, so a missing port is refused here just
  // like an unreadable one.
  if (!scheme || !host || !numeric) return std::nullopt;
  return Origin{scheme->toLower(), host->toLower(), portNumber};
}

// One exchange: what the callbacks see and record. Callbacks never throw
// through libcurl; they keep the error and make the transfer stop.
struct Transfer {
  CURL* handle = nullptr;
  std::stop_token stop;
  // A view, not a copy: the prepared request's URL must outlive the transfer.
  QByteArrayView requestURL;
  long status = 0;
  // -1 while the current head has given no usable length; the running count in onBody is then the
  // only bound on the body.
  qint64 declaredLength = -1;
  bool headComplete = false;
  bool cancelled = false;
  // Why a callback stopped the transfer. libcurl itself reports only a general failure in that
  // case, so perform looks here first.
  std::optional<PluginKitError> error;
  QByteArray body;

  // Latches the stop request in cancelled, so that perform can tell a transfer stopped on request
  // from one that failed.
  bool stopRequested() {
    if (stop.stop_requested()) cancelled = true;
    return cancelled;
  }
  // Returns false so that acceptHead can record an error and refuse the head in one statement.
  bool fail(PluginKitError failure) {
    error = std::move(failure);
    return false;
  }
  // The checks of a final response head, before any of its body is read.
  bool acceptHead() {
    char* finalURL = nullptr;
    if (curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &finalURL) != CURLE_OK || !finalURL ||
        !keepsOrigin(requestURL, finalURL)) {
      return fail(invalidResponse());
    }
    // With CURLOPT_FOLLOWLOCATION off, a redirect arrives here as an ordinary final head. The
    // whole 3xx range is refused, 304 included.
    if (status >= 300 && status <= 399) {
      return fail(PluginKitError(plugincode::networkRedirect, "Plugin requests cannot follow redirects."));
    }
    // A declared length of exactly the limit passes, as does a body of that size in onBody.
    if (declaredLength > maximumResponseBytes) return fail(responseTooLarge());
    return true;
  }
};

// The status of a status line ("HTTP/1.1 404 Not Found", "HTTP/2 200"), or 0.
long statusOf(QByteArrayView line) {
  const qsizetype space = line.indexOf(' ');
  // Three characters must follow the space, or sliced would read out of range. In "HTTP/2 200" the
  // space is at 6 and the size is 10, which is just enough.
  if (space < 0 || line.size() < space + 4) return 0;
  long status = 0;
  for (const char c : line.sliced(space + 1, 3)) {
    if (c < '0' || c > '9') return 0;
    status = status * 10 + (c - '0');
  }
  return status;
}

// A Content-Length value, or -1 when it is not a plain decimal number.
qint64 declaredLengthOf(QByteArrayView value) {
  const QByteArray digits = value.toByteArray().trimmed();
  bool ok = false;
  const qint64 length = digits.toLongLong(&ok);
  return ok && length >= 0 ? length : -1;
}

// libcurl passes one header line per call and aborts when the return value differs from the
// length. The lines fill in status and declaredLength until a blank line ends the head, where
// acceptHead decides whether a body may follow.
size_t onHeader(char* data, size_t size, size_t count, void* context) {
  Transfer& transfer = *static_cast<Transfer*>(context);
  const size_t length = size * count;
  if (transfer.stopRequested()) return 0;
  if (transfer.headComplete) return length;  // trailers
  QByteArrayView line(data, qsizetype(length));
  while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
  if (line.startsWith("HTTP/")) {
    transfer.status = statusOf(line);
    // Each status line starts a new head, so a length declared by an interim one must not carry
    // over to the final one.
    transfer.declaredLength = -1;
    return length;
  }
  if (line.isEmpty()) {
    // An interim head (100 Continue, 103 Early Hints): the final one follows.
    if (transfer.status >= 100 && transfer.status <= 199 && transfer.status != 101) return length;
    transfer.headComplete = true;
    return transfer.acceptHead() ? length : 0;
  }
  const qsizetype colon = line.indexOf(':');
  // Header names may come in any case, hence the lower-casing. When the header is repeated, the
  // last value stands.
  if (colon > 0 && line.first(colon).toByteArray().toLower() == "content-length") {
    transfer.declaredLength = declaredLengthOf(line.sliced(colon + 1));
  }
  return length;
}

size_t onBody(char* data, size_t size, size_t count, void* context) {
  Transfer& transfer = *static_cast<Transfer*>(context);
  const size_t length = size * count;
  if (transfer.stopRequested()) return 0;
  if (!transfer.headComplete) {
    transfer.fail(invalidResponse());
    return 0;
  }
  // Never held: a chunk that would take the body past the limit.
  if (transfer.body.size() + qsizetype(length) > maximumResponseBytes) {
    transfer.fail(responseTooLarge());
    return 0;
  }
  transfer.body.append(data, qsizetype(length));
  return length;
}

// libcurl calls this regularly even while no data moves, so a stop request is noticed while
// waiting for the server. A nonzero result aborts the transfer.
int onProgress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Transfer*>(context)->stopRequested() ? 1 : 0;
}

struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

// curl_slist_append returns the head of the list, the same pointer as before once the list is not
// empty. Ownership is released before reset, which would otherwise free the list it is about to
// keep. On failure the old list is unchanged and still owned.
void append(Slist& list, const QByteArray& line) {
  curl_slist* extended = curl_slist_append(list.get(), line.constData());
  if (!extended) throw transportFailure();
  (void)list.release();
  list.reset(extended);
}

// The header lines libcurl sends: the request's own, and an empty
// "Name:" for each header libcurl would otherwise add by itself, so what is
// sent is what was approved.
Slist headerLines(const std::vector<std::pair<QByteArray, QByteArray>>& headers) {
  Slist lines;
  bool hasAccept = false;
  bool hasContentType = false;
  for (const auto& [name, value] : headers) {
    append(lines, name + ": " + value);
    hasAccept = hasAccept || name == "Accept";
    hasContentType = hasContentType || name == "Content-Type";
  }
  if (!hasAccept) append(lines, "Accept:");
  // Without this line libcurl would label a POST body application/x-www-form-urlencoded.
  if (!hasContentType) append(lines, "Content-Type:");
  append(lines, "Expect:");
  return lines;
}

}  // namespace

bool keepsOrigin(QByteArrayView requestURL, QByteArrayView responseURL) {
  const std::optional<Origin> request = originOf(requestURL);
  const std::optional<Origin> response = originOf(responseURL);
  return request && response && response->scheme == "https" && response->host == request->host &&
         response->port == request->port;
}

// Sets up the handle, lets onHeader and onBody fill the Transfer during curl_easy_perform, then
// turns what they recorded into a response or an exception. Statuses such as 404 or 500 are
// returned to the caller as responses, not thrown.
PluginNetworkAccess::Response HttpsExchange::perform(const PluginNetworkAccess::PreparedRequest& prepared,
                                                     std::stop_token stop, const TransportOptions& options) {
  if (stop.stop_requested()) throw CancellationError();
  const std::unique_ptr<platform::HttpsTransfer> request =
      platform::HttpsTransfer::make(prepared.url_, {options.caFile, options.connectTo}, options.timeout);
  if (!request) throw transportFailure();
  CURL* curl = request->handle();

  Transfer transfer;
  transfer.handle = curl;
  transfer.stop = stop;
  transfer.requestURL = prepared.url_;
  // libcurl keeps only a pointer to this list, so it has to live until curl_easy_perform returns.
  const Slist headers = headerLines(prepared.headers_);

  const auto option = [&](CURLoption name, auto value) { request->set(name, value); };
  option(CURLOPT_FOLLOWLOCATION, 0L);
  option(CURLOPT_PATH_AS_IS, 1L);  // the path as approved, dot segments included
  option(CURLOPT_SSL_SESSIONID_CACHE, 0L);
  option(CURLOPT_FRESH_CONNECT, 1L);
  option(CURLOPT_FORBID_REUSE, 1L);
  option(CURLOPT_HTTPHEADER, headers.get());
  if (prepared.method_ == "POST") {
    // A POST without a body sends an empty one.
    option(CURLOPT_POST, 1L);
    // The explicit size keeps a zero byte from ending the body early. CURLOPT_POSTFIELDS does not
    // copy, so the bytes must stay in place in prepared during the transfer.
    option(CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(prepared.body_ ? prepared.body_->size() : 0));
    option(CURLOPT_POSTFIELDS, prepared.body_ ? prepared.body_->constData() : "");
  } else {
    option(CURLOPT_HTTPGET, 1L);
  }
  // A proxy's answer to CONNECT is not the server's response head.
  option(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  option(CURLOPT_HEADERFUNCTION, &onHeader);
  option(CURLOPT_HEADERDATA, static_cast<void*>(&transfer));
  option(CURLOPT_WRITEFUNCTION, &onBody);
  option(CURLOPT_WRITEDATA, static_cast<void*>(&transfer));
  option(CURLOPT_XFERINFOFUNCTION, &onProgress);
  option(CURLOPT_XFERINFODATA, static_cast<void*>(&transfer));
  // libcurl leaves progress calls off by default; without this onProgress would never run.
  option(CURLOPT_NOPROGRESS, 0L);
  if (!request->isReady()) throw transportFailure();

  const CURLcode result = curl_easy_perform(curl);
  // The order matters: a callback that stops the transfer also makes result an error, so the
  // recorded causes are read before the code from libcurl.
  if (transfer.error) throw *transfer.error;
  if (transfer.cancelled || stop.stop_requested()) throw CancellationError();
  if (result == CURLE_OPERATION_TIMEDOUT) {
    throw PluginKitError(plugincode::networkTimeout, "The server took too long to respond.");
  }
  if (result != CURLE_OK) throw transportFailure();
  if (!transfer.headComplete) throw invalidResponse();
  // Decoded only once complete, since a multi-byte character may be split between two chunks.
  std::optional<QString> text = platform::utf8::decode(transfer.body);
  if (!text) throw PluginKitError(plugincode::networkResponse, "The server response must be UTF-8.");
  return {transfer.status, std::move(*text)};
}

}  // namespace nv::pluginnetwork
