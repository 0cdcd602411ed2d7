// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/updates/UpdateFetch.h"

#include <memory>

#include "Platform/net/HttpsTransfer.h"

namespace nv::platform {

namespace {

// Downloads the update feed into memory with one blocking libcurl transfer. fetchUpdateFeed
// prepares the request and gives both callbacks the same UpdateFetchTransfer; libcurl runs them
// inside curl_easy_perform, one to gather the body, the other only to watch the cancel flag.
// Either can stop the transfer, and the reason is then read from the flag and tooLarge, not from
// libcurl's result code.
struct UpdateFetchTransfer {
  const std::atomic<bool>* cancelled = nullptr;
  QByteArray body;
  bool tooLarge = false;
};

size_t onUpdateFeedBody(char* data, size_t size, size_t count, void* context) {
  auto& transfer = *static_cast<UpdateFetchTransfer*>(context);
  const size_t length = size * count;
  if (transfer.cancelled->load()) return 0;
  // Tested before appending, so the body never passes the limit: with 1,048,000 bytes held, a
  // chunk of 576 is taken and one of 577 refused.
  if (transfer.body.size() + qsizetype(length) > updateFeedLimit) {
    transfer.tooLarge = true;
    return 0;
  }
  transfer.body.append(data, qsizetype(length));
  return length;
}

// A non-zero return aborts the transfer. libcurl also calls this while no data arrives, so a
// stalled connection can be cancelled.
int onUpdateFeedProgress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<UpdateFetchTransfer*>(context)->cancelled->load() ? 1 : 0;
}

UpdateError notFetched(const QString& why) {
  return {UpdateError::feedNotFetched, QStringLiteral("The update feed could not be fetched: %1").arg(why)};
}

}  // namespace

Result<QByteArray, UpdateError> fetchUpdateFeed(const QString& address, const QString& userAgent,
                                                const UpdateTransport& transport, const std::atomic<bool>& cancelled) {
  const std::unique_ptr<HttpsTransfer> request =
      HttpsTransfer::make(address.toUtf8(), {transport.caFile, transport.connectTo}, transport.timeout);
  if (!request) return notFetched(QStringLiteral("the network library could not start."));
  CURL* curl = request->handle();
  UpdateFetchTransfer transfer;
  transfer.cancelled = &cancelled;
  const QByteArray agent = userAgent.toUtf8();

  request->set(CURLOPT_FOLLOWLOCATION, 1L);
  request->set(CURLOPT_MAXREDIRS, 3L);
  request->set(CURLOPT_HTTPGET, 1L);
  request->set(CURLOPT_USERAGENT, agent.constData());
  // Refuses early when the server announces a larger size; onUpdateFeedBody counts the bytes for
  // answers without a length.
  request->set(CURLOPT_MAXFILESIZE_LARGE, curl_off_t(updateFeedLimit));
  request->set(CURLOPT_CONNECTTIMEOUT_MS, long(transport.connectTimeout.count()));
  request->set(CURLOPT_WRITEFUNCTION, &onUpdateFeedBody);
  request->set(CURLOPT_WRITEDATA, static_cast<void*>(&transfer));
  request->set(CURLOPT_XFERINFOFUNCTION, &onUpdateFeedProgress);
  request->set(CURLOPT_XFERINFODATA, static_cast<void*>(&transfer));
  // libcurl leaves progress callbacks off by default.
  request->set(CURLOPT_NOPROGRESS, 0L);
  if (!request->isReady()) return notFetched(QStringLiteral("the request could not be prepared."));

  const CURLcode result = curl_easy_perform(curl);
  // Comes first because a cancelled transfer also ends with a libcurl error, whose text would hide
  // the reason.
  if (cancelled.load()) return notFetched(QStringLiteral("the check was cancelled."));
  if (transfer.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
    return notFetched(QStringLiteral("it is larger than 1 MiB."));
  }
  if (result != CURLE_OK) return notFetched(QString::fromUtf8(curl_easy_strerror(result)));
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  // CURLE_OK speaks only for the transfer; a 404 page can arrive that way too.
  if (status != 200) return notFetched(QStringLiteral("the server answered with status %1.").arg(status));
  return transfer.body;
}

}  // namespace nv::platform
