// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Full-text search across a workspace's documents: the lines that hold the
// query, ignoring case and diacritics, each shown as a short preview with
// the match marked, up to a total number of hits. Pure; runs on the
// caller's thread, meant for a background task.
#include <QList>
#include <QString>
#include <QStringView>
#include <functional>

#include "Editor/workspace/WorkspaceFile.h"
#include "Platform/text/Range.h"

namespace nv::WorkspaceSearch {

struct Hit {
  qsizetype line = 0;  // from 0, empty lines counted
  QString preview;     // the excerpt around the match, "…" at cut ends
  // The match inside `preview`, in user-perceived characters.
  platform::Range match;

  qsizetype id() const { return line; }
  bool operator==(const Hit&) const = default;
};

size_t qHash(const Hit& hit, size_t seed = 0);

struct FileResult {
  WorkspaceFile file;
  QList<Hit> hits;  // in line order, never empty

  const QString& id() const { return file.id(); }
  bool operator==(const FileResult&) const = default;
};

struct Result {
  QList<FileResult> files;   // in the order searched
  bool isTruncated = false;  // the hit limit stopped the search

  qsizetype hitCount() const;
  bool operator==(const Result&) const = default;
};

// Told the result so far, on the searching thread, while a search runs.
using Progress = std::function<void(const Result& soFar)>;

// The hits of `query` in `files`, at most `hitLimit` (positive) of them, the
// first match of each line only, files in the order given. The files are
// read and matched on threads of the search's own, leaving the process's
// pool free; `isCancelled` is asked on the calling thread before each file's
// hits are taken, in order, and once it answers true the hits so far come
// back, not truncated. `progress`, when given, hears of the hits so far at
// most every `progressInterval` seconds. Files that cannot be read, are not
// regular files once links are followed, or are not UTF-8 are passed over.
Result search(const QString& query, const QList<WorkspaceFile>& files, qsizetype hitLimit,
              const std::function<bool()>& isCancelled, const Progress& progress = {});
constexpr double progressInterval = 0.05;

// The hit for `match` (UTF-16 units of `text`, widened to whole characters)
// in line `line`: from the first character that is not white space (never
// past the match), or from 30 characters before the match when 31 or more
// lie before it, for 160 characters or to the end of the match.
Hit previewHit(qsizetype line, QStringView text, platform::Range match);

}  // namespace nv::WorkspaceSearch
