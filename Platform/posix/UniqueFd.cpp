// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/posix/UniqueFd.h"

#include <unistd.h>

#include <cerrno>

namespace nv::platform::posix {

void UniqueFd::reset(int fd) {
  if (fd_ >= 0) {
    // Linux releases the descriptor even when close reports EINTR, so it is
    // never retried.
    const int saved = errno;
    ::close(fd_);
    errno = saved;
  }
  fd_ = fd;
}

}  // namespace nv::platform::posix
