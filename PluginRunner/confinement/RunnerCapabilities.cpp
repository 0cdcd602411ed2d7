// SPDX-License-Identifier: GPL-3.0-or-later
// Every capability given up, for the calling thread and the threads it
// makes later: a runner started by root keeps none.
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "PluginRunner/confinement/RunnerSandboxPolicy.h"

namespace nv::runner {

bool dropCapabilities() {
  // The bounding set first, while CAP_SETPCAP may still be held; without it
  // (any other user) the set cannot shrink, and nothing can be gained back
  // past no new privileges anyway.
  for (int capability = 0;; ++capability) {
    if (::prctl(PR_CAPBSET_READ, capability, 0, 0, 0) < 0) break;  // past the kernel's last
    if (::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0 && errno != EPERM) return false;
  }
  if (::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0) != 0 && errno != EINVAL) return false;
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (::syscall(SYS_capset, &header, data) != 0) return false;
  // Read back: nothing effective, permitted or inheritable is left.
  __user_cap_data_struct left[_LINUX_CAPABILITY_U32S_3] = {};
  if (::syscall(SYS_capget, &header, left) != 0) return false;
  for (const auto& word : left)
    if (word.effective || word.permitted || word.inheritable) return false;
  return true;
}

}  // namespace nv::runner
