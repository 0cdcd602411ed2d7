// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/workspace/NoteWrite.h"

#include <QHashFunctions>

#include "Editor/documents/MarkdownFile.h"
#include "Platform/files/FileCoordinator.h"
#include "Platform/files/FileWriting.h"

namespace nv {

using platform::DiskStamp;
using platform::FileManager;

quint64 noteDigest(QByteArrayView bytes) { return quint64(qHash(bytes, 0)); }

NoteWritten writeNote(const NoteWrite& write) {
  NoteWritten outcome;
  outcome.bytes = MarkdownFile::encode(write.text);
  outcome.digest = noteDigest(outcome.bytes);
  std::optional<platform::FileResult<void>> written;
  const auto coordinated = platform::FileCoordinator::defaultCoordinator().coordinateWriting(
      write.path, platform::FileCoordinatorWritingOptions::forReplacing, [&](const QString& granted) {
        // The file as it was last read or written, or another program's.
        if (write.expected) {
          const auto attributes = FileManager::defaultManager().attributes(granted, true);
          if (!attributes && attributes.error().isNoSuchFile()) {
            outcome.conflict = DiskConflict::missing;
            return;
          }
          if (attributes && DiskStamp::of(attributes.value()) != *write.expected) {
            outcome.conflict = DiskConflict::changedOnDisk;
            return;
          }
        }
        // The stamp is the new file's own, taken before the rename gives it
        // the name: a program writing the name right after cannot lend us its.
        const auto stampNewFile = [&](const QString& temporary) {
          if (const auto attributes = FileManager::defaultManager().attributes(temporary, false))
            outcome.stamp = DiskStamp::of(attributes.value());
          return platform::FileResult<void>();
        };
        written = write.writer ? write.writer(granted, outcome.bytes, stampNewFile)
                               : platform::writeAtomically(granted, outcome.bytes, stampNewFile);
      });
  if (outcome.conflict) return outcome;
  if (!coordinated) {
    outcome.failure = coordinated.error();
  } else if (written && !*written) {
    outcome.failure = written->error();
  }
  // The message names the note, not the temporary file the disk refused.
  if (outcome.failure) outcome.failure->path = write.path;
  return outcome;
}

}  // namespace nv
