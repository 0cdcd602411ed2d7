// SPDX-License-Identifier: GPL-3.0-or-later
// Staging a prepared batch: each new content in a hidden temporary beside
// its target, with the target's permissions, and each stage's single rename
// in and out of place.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QUuid>
#include <cerrno>

#include "Editor/plugins/PluginErrorCodes.h"
#include "Editor/plugins/PluginKitError.h"
#include "Editor/plugins/PluginWorkspaceAccessWrites.h"
#include "Editor/plugins/WorkspaceAccessInternals.h"
#include "Platform/posix/ExtendedAttributes.h"
#include "Platform/posix/SystemCalls.h"
#include "Platform/posix/UniqueFd.h"
#include "Platform/runtime/CancellationError.h"
#include "Platform/text/Uuid.h"

namespace nv {

namespace wa = workspaceaccess;
namespace posix = platform::posix;

namespace {

// Bytes written between two looks at the stop token.
constexpr qsizetype writeChunk = 1 << 20;

// Publish and rollback share this mode, since each rename undoes itself when run the other way: a
// second exchange swaps the two files back, and a new file returns by another exclusive rename. In
// neither direction is a file overwritten.
posix::RenameMode renameModeOf(const PluginWorkspaceAccess::Stage& stage) {
  return stage.replaces() ? posix::RenameMode::exchange : posix::RenameMode::noReplace;
}

// A failed look and something other than a plain file both give nothing, so a caller comparing the
// result with recorded metadata sees either as a mismatch.
std::optional<PluginWorkspaceAccess::Metadata> metadataOfDescriptor(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !wa::isPlainFile(status)) return std::nullopt;
  return wa::metadataOf(status);
}

// The previous version's permissions on the temporary: its extended
// attributes and ACLs, then its permission bits.
void copyPermissions(const PluginWorkspaceAccess::Location& location, const PluginWorkspaceAccess::Metadata& before,
                     int temporaryFd) {
  int error = 0;
  const posix::UniqueFd target =
      posix::openFileAt(location.directory.fd(), location.name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW, 0, error);
  if (!target) {
    if (error == ENOENT || error == ELOOP) wa::failStale();
    wa::failUnavailable();
  }
  // The target was opened afresh by name, so it must prove to be the file read while preparing
  // before its permissions are taken over.
  if (metadataOfDescriptor(target.get()) != before) wa::failStale();
  if (posix::copyExtendedAttributes(target.get(), temporaryFd) != 0) wa::failUnavailable();
  // Comes after the attributes because setting a POSIX ACL can itself change the mode bits. The
  // mask drops set-user-ID, set-group-ID and sticky: 04755 becomes 0755.
  if (::fchmod(temporaryFd, before.mode & 0777) != 0) wa::failUnavailable();
}

}  // namespace

PluginWorkspaceAccess::Stage PluginWorkspaceAccess::Stage::make(Change change, Location location,
                                                                std::stop_token stop) {
  const QString temporary = QStringLiteral(".norvel-plugin-write-") + uuidString(QUuid::createUuid());
  int error = 0;
  // O_EXCL makes the call fail if the name exists, so the file is certainly this stage's own. Mode
  // 0600 keeps the content private while it is written; a new file, having no earlier permissions
  // to copy, is published with that mode.
  posix::UniqueFd file =
      posix::openFileAt(location.directory.fd(), temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600, error);
  if (!file) wa::failUnavailable();
  struct stat created {};
  if (::fstat(file.get(), &created) != 0) wa::failUnavailable();  // leaves the empty temporary
  // Noted before any content is written, because size and mode still change below. The cleanup
  // unlinks the name only if it still leads to this identity.
  const Identity createdIdentity = wa::identityOf(created);

  try {
    // Content of 2.5 MiB is written as 1 MiB, 1 MiB and 512 KiB, with a chance to stop before
    // each. Empty content skips the loop and leaves an empty file, which is valid.
    for (qsizetype at = 0; at < change.after.size(); at += writeChunk) {
      throwIfStopped(stop);
      if (posix::writeAll(
              file.get(),
              QByteArrayView(change.after).sliced(at).first(std::min(writeChunk, change.after.size() - at))) != 0) {
        wa::failUnavailable();
      }
    }
    // Must precede both the flush and the look at the metadata: the recorded replacement has to
    // describe the file with its final mode, or the later comparisons would fail.
    if (change.before) copyPermissions(location, change.before->metadata, file.get());
    if (posix::syncFile(file.get()) != 0) wa::failUnavailable();
    const std::optional<Metadata> written = metadataOfDescriptor(file.get());
    if (!written || written->size != change.after.size()) wa::failUnavailable();
    // The descriptor proves what was written, but the rename works by name, so the name must lead
    // to that same file.
    if (location.lstatMetadata(temporary) != written) wa::failUnavailable();
    // The location is given away only after the last check, since the cleanup below needs its
    // descriptor.
    return Stage{std::move(change), std::move(location), temporary, *written};
  } catch (...) {
    try {
      const std::optional<Metadata> now = location.lstatMetadata(temporary);
      if (now && now->identity == createdIdentity) {
        ::unlinkat(location.directory.fd(), QFile::encodeName(temporary).constData(), 0);
      }
    } catch (...) {
      // Something else has the name now; it is left alone.
    }
    throw;
  }
}

// The rename comes last, after the folder, the target and the temporary have each been compared
// with what was recorded. After an exchange the temporary name holds the previous version, which
// verifyPublished and rollback rely on; after an exclusive rename that name is free.
void PluginWorkspaceAccess::Stage::publish() const {
  location.verifyLocation();
  // For a new file the expected value is empty, so anything that has since appeared under the name
  // is stale.
  location.verifyMetadata(location.name, change.before ? std::optional(change.before->metadata) : std::nullopt);
  location.verifyMetadata(temporary, replacement);
  const int error =
      posix::renameAt(location.directory.fd(), temporary, location.directory.fd(), location.name, renameModeOf(*this));
  if (error == ENOENT || error == EEXIST) wa::failStale();  // the target vanished or appeared
  if (error != 0) wa::failUnavailable();                    // EINVAL: no exchange on this file system
}

void PluginWorkspaceAccess::Stage::verifyPublished(std::stop_token stop) const {
  const std::optional<Metadata> target = location.lstatMetadata(location.name);
  if (!target || !target->sameFileVersion(replacement)) wa::failStale();
  if (change.before) {
    // The recorded size doubles as the read limit, so a previous version that has grown fails with
    // the limit error before it is read, not as stale.
    const std::optional<Contents> previous = location.readContents(temporary, change.before->metadata.size, stop);
    if (!previous || !previous->metadata.sameFileVersion(change.before->metadata) ||
        previous->data != change.before->data) {
      wa::failStale();
    }
  }
  location.verifyLocation();
}

// Looks at the target both before and after the rename, because another file could take the name
// between the first look and the rename itself.
void PluginWorkspaceAccess::Stage::rollback() const {
  const std::optional<Metadata> target = location.lstatMetadata(location.name);
  if (!target || !target->sameFileVersion(replacement)) wa::failStale();
  const int fd = location.directory.fd();
  if (posix::renameAt(fd, location.name, fd, temporary, renameModeOf(*this)) != 0) wa::failUnavailable();
  std::optional<Metadata> moved;
  try {
    moved = location.lstatMetadata(temporary);
  } catch (const PluginKitError&) {
    // Whatever was moved is not a plain file or cannot be looked at, so it counts as foreign and
    // is moved back below.
    moved.reset();
  }
  if (!moved || !moved->sameFileVersion(replacement)) {
    // Something else was moved: put it back where it was.
    posix::renameAt(fd, temporary, fd, location.name, renameModeOf(*this));
    wa::failStale();
  }
}

// Being noexcept lets the catch block of Prepared::stage go through all its stages and still
// rethrow the first error.
void PluginWorkspaceAccess::Stage::removeTemporary(const Metadata& expected) const noexcept {
  try {
    const std::optional<Metadata> now = location.lstatMetadata(temporary);
    if (now && now->sameFileVersion(expected)) {
      ::unlinkat(location.directory.fd(), QFile::encodeName(temporary).constData(), 0);
    }
  } catch (...) {
    // A temporary that cannot be looked at stays.
  }
}

// All or nothing: the changes are staged in order, and the first failure removes the temporaries
// of the earlier ones.
std::shared_ptr<PluginWorkspaceAccess::Staged> PluginWorkspaceAccess::Prepared::stage(const QSet<QString>& excluding,
                                                                                      std::stop_token stop) const {
  throwIfStopped(stop);
  if (changes_.isEmpty()) return std::make_shared<Staged>(workspace_, std::vector<Stage>());
  const Directory root = workspace_.openRoot();
  QSet<QString> excluded;
  for (const QString& path : excluding) excluded.insert(foldPath(path));

  std::vector<Stage> stages;
  try {
    for (const Change& change : changes_) {
      throwIfStopped(stop);
      if (excluded.contains(foldPath(change.path))) {
        pluginkit::fail(plugincode::workspaceOpenDocument,
                        QStringLiteral("Close the affected documents before applying a batch write."));
      }
      std::optional<Location> location;
      try {
        location = resolveLocation(root, change.path, change.document, true);
      } catch (const PluginKitError& error) {
        if (error.code() == plugincode::workspacePath) wa::failStale();
        throw;
      }
      // The same path may by now lead to another folder, for instance after a rename; only the
      // folder seen while preparing will do.
      if (location->identity != change.parent) wa::failStale();
      location->verifyMetadata(location->name, change.before ? std::optional(change.before->metadata) : std::nullopt);
      // The change is copied, as the prepared batch stays immutable, while the location moves in
      // and keeps its folder open for the later renames.
      stages.push_back(Stage::make(change, std::move(*location), stop));
    }
    // Catches a stop requested during the last write, while the catch block can still clean up.
    throwIfStopped(stop);
  } catch (...) {
    // Covers the finished stages only; Stage::make has already dealt with the temporary of the
    // change that failed.
    for (const Stage& stage : stages) stage.removeTemporary(stage.replacement);
    throw;
  }
  return std::make_shared<Staged>(workspace_, std::move(stages));
}

void PluginWorkspaceAccess::Prepared::commit(const QSet<QString>& excluding, std::stop_token stop,
                                             const PluginWriteProbe& probe) const {
  // This is the only reference, so an exception from the probe drops it, and with it the staged
  // temporaries.
  const std::shared_ptr<Staged> staged = stage(excluding, stop);
  if (probe.afterStaging) probe.afterStaging();
  staged->publish(excluding, stop, probe);
}

}  // namespace nv
