// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Work that must run on the main thread, called from any thread: inline on
// the main thread (a blocking call to itself would never return), else
// queued to the application object while the caller waits. The application
// object must exist and its event loop must be running for a waiting caller.
#include <QCoreApplication>
#include <QMetaObject>
#include <optional>
#include <type_traits>
#include <utility>

#include "Platform/runtime/MainThread.h"

namespace nv::platform {

template <typename Work>
auto performOnMain(Work&& work) -> std::invoke_result_t<Work> {
  using Value = std::invoke_result_t<Work>;
  if (isMainThread()) return std::forward<Work>(work)();
  if constexpr (std::is_void_v<Value>) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&work] { std::forward<Work>(work)(); }, Qt::BlockingQueuedConnection);
  } else {
    std::optional<Value> result;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { result.emplace(std::forward<Work>(work)()); },
        Qt::BlockingQueuedConnection);
    return std::move(*result);
  }
}

}  // namespace nv::platform
