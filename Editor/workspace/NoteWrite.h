// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One write of a note's text to its file, the way a save makes it: the text
// encoded, the file compared with the version the document last read or
// wrote, then replaced. It touches nothing but the file, so it runs on the
// main thread or on a save queue alike.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <optional>

#include "Platform/files/FileError.h"
#include "Platform/files/FileManager.h"
#include "Platform/files/FileWriting.h"

namespace nv {

// Why the editor's unsaved text is held back from the file: another program
// changed the file, or it went away, since the document last read or wrote it.
enum class DiskConflict { none, changedOnDisk, missing };

// Replaces a file's contents all at once, calling `beforeReplacing` with the
// new file before it takes the name, as writeAtomically does.
using NoteWriter = std::function<platform::FileResult<void>(const QString& path, QByteArrayView bytes,
                                                            const platform::BeforeReplacing& beforeReplacing)>;

struct NoteWrite {
  QString path;
  QString text;
  // The file as last read or written; when set, a file that differs from it
  // (or is gone) is another program's and is not written over.
  std::optional<platform::DiskStamp> expected;
  // An atomic replacement when empty.
  NoteWriter writer;
};

struct NoteWritten {
  QByteArray bytes;
  // The file just written, taken from the file itself before it got its name.
  std::optional<platform::DiskStamp> stamp;
  quint64 digest = 0;
  std::optional<DiskConflict> conflict;
  std::optional<platform::FileError> failure;
};

NoteWritten writeNote(const NoteWrite& write);

// A digest of a file's bytes, to tell two versions apart when their stamps
// cannot.
quint64 noteDigest(QByteArrayView bytes);

// Whether `stamp` is too coarse to tell two writes apart: a file system that
// keeps whole seconds only.
inline bool isCoarse(const platform::DiskStamp& stamp) { return stamp.modificationTimeNs % 1'000'000'000 == 0; }

}  // namespace nv
