// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The calling thread's processor time: what its own work took, which the
// other processes of a busy machine do not stretch.
#include <time.h>

#include <QtGlobal>

namespace nv::platform {

inline qint64 threadNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

}  // namespace nv::platform
