// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Wiki links ("[[Name#Heading|Shown]]") across a workspace: the target of a
// link's inner text, the document it names, the names that exist, and the
// documents that link to a given one (its backlinks). Names compare without
// regard to case, diacritics and character width. Keeps no state; safe from
// any thread.
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

#include "Editor/workspace/WikiNameSet.h"
#include "Editor/workspace/WorkspaceFile.h"
#include "Editor/workspace/WorkspaceSearch.h"

namespace nv::WikiLinks {

struct Target {
  QString name;                    // a document extension (md, markdown, mdown) removed
  std::optional<QString> heading;  // after the first "#", never empty

  bool operator==(const Target&) const = default;
};

// What every name comparison compares: `text` folded for case, diacritics
// and width.
QString nameKey(QStringView text);

// The text before the first "|", split at its first "#", both parts trimmed
// of tabs and spaces.
Target target(const QString& innerText);

// The document the link names. A name with "/" is matched against the
// relative paths (extension removed), in order; a plain name against the
// file names: one match wins, else the first in the linking document's own
// folder (`from`, a path), else the shortest relative path, else the first.
std::optional<WorkspaceFile> resolve(const QString& innerText, const QList<WorkspaceFile>& files,
                                     const std::optional<QString>& from);

// The folded names of every file and of every relative path, extensions
// removed: what `exists` looks names up in.
QSet<QString> names(const QList<WorkspaceFile>& files);
bool exists(const QString& innerText, const QSet<QString>& names);
bool exists(const QString& innerText, const WikiNameSet& names);

// The documents of `files` that link to `to`, in order, with the first such
// link of each line. `isCancelled` is asked before each document is read;
// once it answers true the results so far come back. Documents that are not
// regular files once links are followed, cannot be read or are not UTF-8
// are passed over.
QList<WorkspaceSearch::FileResult> backlinks(const WorkspaceFile& to, const QList<WorkspaceFile>& files,
                                             const std::function<bool()>& isCancelled);
// The same, reading only `searched` (in its order), with links resolved
// among all of `files`: what a few changed documents add.
QList<WorkspaceSearch::FileResult> backlinks(const WorkspaceFile& to, const QList<WorkspaceFile>& files,
                                             const QList<WorkspaceFile>& searched,
                                             const std::function<bool()>& isCancelled);

// Whether `from`, read again now, still holds exactly `hit` (same line,
// preview and match) as a link to `to`.
bool isCurrentBacklink(const WorkspaceSearch::Hit& hit, const WorkspaceFile& from, const WorkspaceFile& to,
                       const QList<WorkspaceFile>& files);

}  // namespace nv::WikiLinks
