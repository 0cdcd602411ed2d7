#pragma once
// Background work on the process's thread pool, by quality of service.
#include <chrono>
#include <functional>

namespace nv::platform::workqueue {

enum class QualityOfService { userInteractive, utility };

// Runs `job` on a pool thread; user-interactive work goes ahead of utility work.
void async(QualityOfService qos, std::function<void()> job);

// Runs `job` on a pool thread once `delay` has passed. The delay is timed by
// the main event loop; without an application object the job runs at once.
void asyncAfter(QualityOfService qos, std::chrono::milliseconds delay, std::function<void()> job);

}  // namespace nv::platform::workqueue
