// SPDX-License-Identifier: GPL-3.0-or-later
#include "Preview/NoteHead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "Platform/posix/SystemCalls.h"

namespace nv {

namespace {

// Reads the head of a regular file and asks for one byte beyond the limit to learn whether more
// follows. Failures to open pass through openError, which gives missing files and denied access
// their own codes; later system call failures are reported by their errno.
platform::FileError openError(int error, const QString& path) {
  using platform::FileError;
  using platform::FileErrorCode;
  if (error == ENOENT || error == ENOTDIR) return FileError::file(FileErrorCode::fileReadNoSuchFile, path);
  if (error == EACCES || error == EPERM) return FileError::file(FileErrorCode::fileReadNoPermission, path);
  return FileError::posix(error, path);
}

}  // namespace

platform::FileResult<NoteHead> readHead(const QString& path, qint64 limit) {
  Q_ASSERT(limit >= 0);
  int error = 0;
  // Closing errors are never reported: the descriptor goes with `fd`.
  const platform::posix::UniqueFd fd = platform::posix::openFile(path, O_RDONLY | O_NONBLOCK, 0, error);
  if (!fd) return openError(error, path);
  struct stat st {};
  // Asking the open descriptor, not the path, ensures that the file checked is the file read.
  if (::fstat(fd.get(), &st) != 0) return platform::FileError::posix(errno, path);
  if (!S_ISREG(st.st_mode)) {
    return platform::FileError::file(platform::FileErrorCode::fileReadNoPermission, path);
  }

  // A short read is not the end: only a read of nothing is.
  NoteHead head;
  head.bytes.resize(qsizetype(limit + 1));
  qint64 filled = 0;
  while (filled < limit + 1) {
    const ssize_t got = ::read(fd.get(), head.bytes.data() + filled, size_t(limit + 1 - filled));
    if (got < 0) {
      // A signal interrupted the read before it delivered anything, so it is simply tried again.
      if (errno == EINTR) continue;
      return platform::FileError::posix(errno, path);
    }
    if (got == 0) break;
    filled += got;
  }
  // With a limit of 4, a file of 4 bytes is whole, while one of 5 fills 5, counts as cut and is
  // truncated to 4.
  head.cut = filled > limit;
  head.bytes.truncate(qsizetype(head.cut ? limit : filled));
  // Truncating keeps the allocation; this gives back what a short note did not need.
  head.bytes.squeeze();
  return head;
}

}  // namespace nv
