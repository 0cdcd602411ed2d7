// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One Markdown document of a workspace as quick open, folder search, wiki
// links and plugin snapshots list it: its file and its path below the root.
#include <QString>
#include <QtGlobal>
#include <utility>

namespace nv {

struct WorkspaceFile {
  QString url;           // the document's path, links resolved and standardised
  QString relativePath;  // below the root, "/"-joined, no leading "/"; for a
                         // document outside the root, its file name

  WorkspaceFile() = default;
  WorkspaceFile(QString url, QString relativePath) : url(std::move(url)), relativePath(std::move(relativePath)) {}
  // The relative path is the last component of `url`.
  explicit WorkspaceFile(const QString& url);

  // The file name without its extension ("notes/Plan.md" gives "Plan").
  QString name() const;
  // The relative path without its last component ("a/b/c.md" gives "a/b",
  // "c.md" the empty string).
  QString folder() const;
  const QString& id() const { return url; }

  bool operator==(const WorkspaceFile&) const = default;
};

size_t qHash(const WorkspaceFile& file, size_t seed = 0);

}  // namespace nv
