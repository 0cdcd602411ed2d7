// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Watches another process's main thread from a thread of its own and keeps
// its longest stretch away from its event loop: every moment it is not
// asleep in poll (running, waiting for a processor, for the disk, for a
// lock or for anything else) counts, as a user waiting for the window
// would count it. Its state is read from /proc about every millisecond.
#include <sys/types.h>

#include <atomic>
#include <thread>

namespace nv::windowbench {

class MainThreadGaps {
 public:
  explicit MainThreadGaps(pid_t pid);
  ~MainThreadGaps();
  MainThreadGaps(const MainThreadGaps&) = delete;
  MainThreadGaps& operator=(const MainThreadGaps&) = delete;

  // Stops watching; the longest stretch in ms.
  double stopped();

 private:
  std::atomic<bool> stop_{false};
  std::atomic<double> longest_{0};
  std::thread thread_;
};

}  // namespace nv::windowbench
