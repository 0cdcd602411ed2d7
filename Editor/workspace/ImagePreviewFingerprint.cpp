// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/workspace/ImagePreviewFingerprint.h"

#include "Platform/files/FileManager.h"
#include "Platform/files/Paths.h"

namespace nv {

// Resolves the path first and reads the attributes of the result, so URLs that reach one file
// through different links give equal fingerprints.
ImagePreviewFingerprint ImagePreviewFingerprint::of(const QUrl& url) {
  ImagePreviewFingerprint print;
  print.path = platform::paths::canonical(url.toLocalFile());
  const auto attributes = platform::FileManager::defaultManager().attributes(print.path, true);
  if (attributes) {
    const platform::FileAttributes& a = attributes.value();
    print.size = quint64(a.size);
    print.modifiedNs = a.modificationTimeNs;
    print.fileSystem = a.device;
    print.inode = a.inode;
    // Drops the file type bits: 0100644 becomes 0644, and the largest result, 07777, fits 16 bits.
    print.permissions = quint16(a.permissions & 07777);
  }
  return print;
}

}  // namespace nv
