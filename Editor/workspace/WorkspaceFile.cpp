// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/workspace/WorkspaceFile.h"

#include <QHashFunctions>

#include "Editor/workspace/WorkspaceItem.h"
#include "Platform/files/Paths.h"

namespace nv {

// Splits a document's path for display: the name comes from `url`, with WorkspaceItem dropping the
// extension, and the folder from `relativePath` alone, so "/w/a/c.md" given without a relative
// path has an empty folder.
WorkspaceFile::WorkspaceFile(const QString& url) : url(url), relativePath(platform::paths::lastComponent(url)) {}

QString WorkspaceFile::name() const { return WorkspaceItem{url, false}.displayName(); }

QString WorkspaceFile::folder() const {
  const qsizetype slash = relativePath.lastIndexOf(u'/');
  if (slash < 0) return {};
  // A path directly below "/" keeps the root.
  return slash == 0 ? QStringLiteral("/") : relativePath.left(slash);
}

size_t qHash(const WorkspaceFile& file, size_t seed) { return qHashMulti(seed, file.url, file.relativePath); }

}  // namespace nv
