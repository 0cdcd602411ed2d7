// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/notes/BacklinksRows.h"

#include <algorithm>

namespace nv {

// Presents documents and their hits, a two-level list, as the flat rows of a Qt list model. Three
// containers run in parallel with one entry per document: the results, the hit widths and the row
// each document starts at. Every change to them sits between the model's begin and end calls, and
// countRows brings the start rows and the total up to date before the end call. Lookups then go
// through placeAt and rowOf, which convert between a row and a document/hit pair.
void BacklinksRows::clear(int generation, const QFont& font) {
  beginResetModel();
  files_.clear();
  widths_.clear();
  firstRows_.clear();
  rowCount_ = 0;
  generation_ = generation;
  font_ = font;
  endResetModel();
}

// Start rows before `from` must still be right, as the count resumes from the last of them.
// Documents with 2 and 3 hits start at rows 0 and 3, and the total is 6.
void BacklinksRows::countRows(qsizetype from) {
  firstRows_.resize(size_t(files_.size()));
  int row = from > 0 ? firstRows_[size_t(from - 1)] + 1 + int(files_[from - 1].hits.size()) : 0;
  for (qsizetype file = from; file < files_.size(); ++file) {
    firstRows_[size_t(file)] = row;
    row += 1 + int(files_[file].hits.size());
  }
  rowCount_ = row;
}

void BacklinksRows::replace(qsizetype at, qsizetype removed, const QList<WorkspaceSearch::FileResult>& files,
                            std::vector<std::vector<qreal>> widths) {
  Q_ASSERT(widths.size() == size_t(files.size()));
  at = std::clamp<qsizetype>(at, 0, files_.size());
  removed = std::clamp<qsizetype>(removed, 0, files_.size() - at);
  // Taken before anything moves; it also serves the insertion below, since removing documents from
  // `at` on leaves the earlier rows in place.
  const int first = at < files_.size() ? firstRows_[size_t(at)] : rowCount_;
  if (removed > 0) {
    const int end = at + removed < files_.size() ? firstRows_[size_t(at + removed)] : rowCount_;
    // Qt takes an inclusive last row, hence `end - 1`.
    beginRemoveRows({}, first, end - 1);
    files_.remove(at, removed);
    widths_.erase(widths_.begin() + at, widths_.begin() + at + removed);
    countRows(at);
    endRemoveRows();
  }
  if (files.isEmpty()) return;
  int added = 0;
  for (const WorkspaceSearch::FileResult& file : files) added += 1 + int(file.hits.size());
  beginInsertRows({}, first, first + added - 1);
  files_.insert(at, files.size(), {});
  std::copy(files.begin(), files.end(), files_.begin() + at);
  widths_.insert(widths_.begin() + at, std::make_move_iterator(widths.begin()), std::make_move_iterator(widths.end()));
  countRows(at);
  endInsertRows();
}

BacklinksRows::Place BacklinksRows::placeAt(int row) const {
  if (row < 0 || row >= rowCount_) return {};
  // Finds the first document starting after `row`; the one before it holds the row. With starts 0
  // and 3, row 4 gives document 1, hit 0, and row 3 gives document 1, hit -1.
  const auto after = std::upper_bound(firstRows_.begin(), firstRows_.end(), row);
  const qsizetype file = qsizetype(after - firstRows_.begin()) - 1;
  return {file, row - firstRows_[size_t(file)] - 1};
}

int BacklinksRows::rowOf(Place place) const {
  if (place.file < 0 || place.file >= files_.size() || place.hit >= files_[place.file].hits.size()) return -1;
  // A hit of -1 cancels the + 1 and gives the document's own row.
  return firstRows_[size_t(place.file)] + 1 + int(place.hit);
}

int BacklinksRows::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rowCount_; }

bool BacklinksRows::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && hasMore && hasMore(); }

void BacklinksRows::fetchMore(const QModelIndex& parent) {
  if (canFetchMore(parent) && putInMore) putInMore();
}

Qt::ItemFlags BacklinksRows::flags(const QModelIndex& index) const {
  const Place place = placeAt(index.row());
  if (place.file < 0 || place.isFile()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QVariant BacklinksRows::data(const QModelIndex& index, int role) const {
  const Place place = placeAt(index.row());
  if (place.file < 0 || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)) return {};
  return place.isFile() ? files_[place.file].file.name() : hitAt(place).preview;
}

}  // namespace nv
