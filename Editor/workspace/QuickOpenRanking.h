// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fuzzy ranking of quick open and wiki-link completion: the query's
// characters found in order in a document's name (preferred) or its relative
// path, ignoring case, diacritics and character width. Pure; any thread.
#include <QList>
#include <QString>

#include "Editor/workspace/WorkspaceFile.h"

namespace nv::QuickOpenRanking {

struct Match {
  WorkspaceFile file;
  qint64 score = 0;  // higher is better
  // The matched positions in the folded name's characters, ascending; empty
  // for a match on the path or an empty query.
  QList<qint64> nameHits;

  const QString& id() const { return file.id(); }
  bool operator==(const Match&) const = default;
};

// At most `limit` (not negative) matches of `query` among `files`, best
// first; equal scores by relative path. A query that is empty once its
// white space is gone gives the first `limit` files with score 0.
QList<Match> rank(const QString& query, const QList<WorkspaceFile>& files, qsizetype limit);

}  // namespace nv::QuickOpenRanking
