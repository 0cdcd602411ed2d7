// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Coordinated access to files: a reader or writer of a path runs its accessor
// while no other coordinated writer of that path runs. The default
// coordinator takes advisory locks that this program's processes and threads
// honour; other programs (a sync client, say) do not take part.
#include <QString>
#include <functional>

#include "Platform/files/FileError.h"

namespace nv::platform {

enum class FileCoordinatorReadingOptions : unsigned { none = 0, withoutChanges = 1 };
enum class FileCoordinatorWritingOptions : unsigned { none = 0, forDeleting = 1, forMoving = 2, forReplacing = 8 };

class FileCoordinator {
 public:
  using Accessor = std::function<void(const QString& path)>;
  using PairAccessor = std::function<void(const QString& first, const QString& second)>;

  virtual ~FileCoordinator() = default;

  // The lock-file coordinator, made on first use.
  static FileCoordinator& defaultCoordinator();

  // Each call runs the accessor synchronously, on the calling thread, with
  // the path it is to use, or answers the coordinator's own error without
  // running it. Coordinating a path again from inside its accessor waits
  // for itself: accessors do not nest.
  virtual FileResult<void> coordinateReading(const QString& path, FileCoordinatorReadingOptions options,
                                             const Accessor& accessor) = 0;
  virtual FileResult<void> coordinateWriting(const QString& path, FileCoordinatorWritingOptions options,
                                             const Accessor& accessor) = 0;
  virtual FileResult<void> coordinateWriting(const QString& first, FileCoordinatorWritingOptions firstOptions,
                                             const QString& second, FileCoordinatorWritingOptions secondOptions,
                                             const PairAccessor& accessor) = 0;
};

// Shared locks for reading and exclusive ones for writing (flock), on one
// lock file per canonical path named by the path's SHA-256, in a private
// folder (mode 0700) under $XDG_RUNTIME_DIR, or in the temporary folder when
// that is unset. Two items are locked in path order, so pairs never deadlock.
class LockFileCoordinator : public FileCoordinator {
 public:
  FileResult<void> coordinateReading(const QString& path, FileCoordinatorReadingOptions options,
                                     const Accessor& accessor) override;
  FileResult<void> coordinateWriting(const QString& path, FileCoordinatorWritingOptions options,
                                     const Accessor& accessor) override;
  FileResult<void> coordinateWriting(const QString& first, FileCoordinatorWritingOptions firstOptions,
                                     const QString& second, FileCoordinatorWritingOptions secondOptions,
                                     const PairAccessor& accessor) override;

  // The folder of the lock files, made private when missing; its error when
  // it cannot be made or is not this user's private folder.
  static FileResult<QString> lockFolder();
};

}  // namespace nv::platform
