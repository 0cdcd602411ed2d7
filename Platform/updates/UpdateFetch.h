// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The GET of the update feed over HTTPS with libcurl: https only, through at
// most 3 redirects, at most 1 MiB, the system's certificate authorities, no
// cookies. Blocking: runs on a worker thread.
#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>

#include "Platform/runtime/Result.h"
#include "Platform/updates/UpdateItem.h"

namespace nv::platform {

struct UpdateTransport {
  // Certificate authorities to trust instead of the system store (tests).
  QString caFile;
  // A CURLOPT_CONNECT_TO entry, "HOST:PORT:ADDRESS:PORT" (tests).
  QString connectTo;
  std::chrono::milliseconds connectTimeout{std::chrono::seconds(10)};
  std::chrono::milliseconds timeout{std::chrono::seconds(30)};
};

inline constexpr qsizetype updateFeedLimit = 1024 * 1024;

// The body of a 200 answer; feedNotFetched with the status or the failure
// otherwise, or once `cancelled` is set.
Result<QByteArray, UpdateError> fetchUpdateFeed(const QString& address, const QString& userAgent,
                                                const UpdateTransport& transport, const std::atomic<bool>& cancelled);

}  // namespace nv::platform
