// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/workspace/PreviewFiles.h"

#include "Platform/files/Paths.h"

namespace nv::previewfiles {

// Refuses URLs that are not local files, then compares canonical paths, so a link below the root
// that leads out of it counts as outside.
bool liesInside(const QUrl& url, const QUrl& root) {
  if (!url.isLocalFile() || !root.isLocalFile()) return false;
  const QString path = platform::paths::canonical(url.toLocalFile());
  const QString folder = platform::paths::canonical(root.toLocalFile());
  return path != folder && platform::paths::isInside(path, folder);
}

}  // namespace nv::previewfiles
