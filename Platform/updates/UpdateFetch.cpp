#include "Platform/updates/UpdateFetch.h"

#include <curl/curl.h>

#include <memory>

namespace nv::platform {

namespace {

struct UpdateFetchTransfer {
  const std::atomic<bool>* cancelled = nullptr;
  QByteArray body;
  bool tooLarge = false;
};

size_t onUpdateFeedBody(char* data, size_t size, size_t count, void* context) {
  auto& transfer = *static_cast<UpdateFetchTransfer*>(context);
  const size_t length = size * count;
  if (transfer.cancelled->load()) return 0;
  if (transfer.body.size() + qsizetype(length) > updateFeedLimit) {
    transfer.tooLarge = true;
    return 0;
  }
  transfer.body.append(data, qsizetype(length));
  return length;
}

int onUpdateFeedProgress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<UpdateFetchTransfer*>(context)->cancelled->load() ? 1 : 0;
}

UpdateError notFetched(const QString& why) {
  return {UpdateError::feedNotFetched, QStringLiteral("The update feed could not be fetched: %1").arg(why)};
}

}  // namespace

Result<QByteArray, UpdateError> fetchUpdateFeed(const QString& address, const QString& userAgent,
                                                const UpdateTransport& transport, const std::atomic<bool>& cancelled) {
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!initialised) return notFetched(QStringLiteral("the network library could not start."));
  const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(), &curl_easy_cleanup);
  if (!handle) return notFetched(QStringLiteral("the network library could not start."));
  CURL* curl = handle.get();
  UpdateFetchTransfer transfer;
  transfer.cancelled = &cancelled;
  const QByteArray url = address.toUtf8();
  const QByteArray agent = userAgent.toUtf8();
  const QByteArray caFile = transport.caFile.toUtf8();
  const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> connectTo(
      transport.connectTo.isEmpty() ? nullptr : curl_slist_append(nullptr, transport.connectTo.toUtf8().constData()),
      &curl_slist_free_all);

  bool set = true;
  const auto option = [&](CURLoption name, auto value) {
    set = set && curl_easy_setopt(curl, name, value) == CURLE_OK;
  };
  option(CURLOPT_URL, url.constData());
  option(CURLOPT_PROTOCOLS_STR, "https");
  option(CURLOPT_REDIR_PROTOCOLS_STR, "https");
  option(CURLOPT_FOLLOWLOCATION, 1L);
  option(CURLOPT_MAXREDIRS, 3L);
  option(CURLOPT_HTTPGET, 1L);
  option(CURLOPT_USERAGENT, agent.constData());
  option(CURLOPT_NETRC, long(CURL_NETRC_IGNORED));
  option(CURLOPT_SSL_VERIFYPEER, 1L);
  option(CURLOPT_SSL_VERIFYHOST, 2L);
  option(CURLOPT_NOSIGNAL, 1L);
  option(CURLOPT_MAXFILESIZE_LARGE, curl_off_t(updateFeedLimit));
  option(CURLOPT_CONNECTTIMEOUT_MS, long(transport.connectTimeout.count()));
  option(CURLOPT_TIMEOUT_MS, long(transport.timeout.count()));
  option(CURLOPT_WRITEFUNCTION, &onUpdateFeedBody);
  option(CURLOPT_WRITEDATA, static_cast<void*>(&transfer));
  option(CURLOPT_XFERINFOFUNCTION, &onUpdateFeedProgress);
  option(CURLOPT_XFERINFODATA, static_cast<void*>(&transfer));
  option(CURLOPT_NOPROGRESS, 0L);
  if (!caFile.isEmpty()) option(CURLOPT_CAINFO, caFile.constData());
  if (connectTo) {
    option(CURLOPT_CONNECT_TO, connectTo.get());
    option(CURLOPT_PROXY, "");
  }
  if (!set) return notFetched(QStringLiteral("the request could not be prepared."));

  const CURLcode result = curl_easy_perform(curl);
  if (cancelled.load()) return notFetched(QStringLiteral("the check was cancelled."));
  if (transfer.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
    return notFetched(QStringLiteral("it is larger than 1 MiB."));
  }
  if (result != CURLE_OK) return notFetched(QString::fromUtf8(curl_easy_strerror(result)));
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  if (status != 200) return notFetched(QStringLiteral("the server answered with status %1.").arg(status));
  return transfer.body;
}

}  // namespace nv::platform
