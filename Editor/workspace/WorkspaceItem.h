// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One entry of a workspace folder listing.
#include <QString>
#include <QtGlobal>

namespace nv {

struct WorkspaceItem {
  QString url;  // the entry's path, links resolved and standardised
  bool isFolder = false;

  const QString& id() const { return url; }
  // The last path component, extension included.
  QString name() const;
  // The name, without its extension unless the item is a folder.
  QString displayName() const;
  QString displayName(bool showExtensions) const;

  bool operator==(const WorkspaceItem&) const = default;
};

size_t qHash(const WorkspaceItem& item, size_t seed = 0);

}  // namespace nv
