#include "Editor/workspace/WorkspaceFile.h"

#include <QHashFunctions>

#include "Editor/workspace/WorkspaceItem.h"

namespace nv {

namespace {

QString lastComponent(const QString& path) { return path.mid(path.lastIndexOf(u'/') + 1); }

}  // namespace

WorkspaceFile::WorkspaceFile(const QString& url) : url(url), relativePath(lastComponent(url)) {}

QString WorkspaceFile::name() const { return WorkspaceItem{url, false}.displayName(); }

QString WorkspaceFile::folder() const {
  const qsizetype slash = relativePath.lastIndexOf(u'/');
  if (slash < 0) return {};
  // A path directly below "/" keeps the root.
  return slash == 0 ? QStringLiteral("/") : relativePath.left(slash);
}

size_t qHash(const WorkspaceFile& file, size_t seed) { return qHashMulti(seed, file.url, file.relativePath); }

}  // namespace nv
