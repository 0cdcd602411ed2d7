// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/workspace/WorkspaceItem.h"

#include <QHashFunctions>

#include "Editor/workspace/Workspace.h"

namespace nv {

// Derives an entry's shown name from its path; the extension is dropped only for files, and a path
// without a slash is its own name.
QString WorkspaceItem::name() const { return url.mid(url.lastIndexOf(u'/') + 1); }

QString WorkspaceItem::displayName() const {
  const QString whole = name();
  if (isFolder) return whole;
  const QString extension = Workspace::pathExtension(whole);
  // The extra one is the dot: "Plan.md" loses three characters.
  return extension.isEmpty() ? whole : whole.chopped(extension.size() + 1);
}

QString WorkspaceItem::displayName(bool showExtensions) const {
  return showExtensions || isFolder ? name() : displayName();
}

size_t qHash(const WorkspaceItem& item, size_t seed) { return qHashMulti(seed, item.url, item.isFolder); }

}  // namespace nv
