// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/find/FolderSearchRows.h"

#include <QCoreApplication>
#include <algorithm>

namespace nv {

// Presents documents and their hits as one flat list: a row for each document, followed by its
// hits' rows while it is expanded. firstRows_ holds each document's own row in ascending order, so
// placeAt can search it and rowOf just adds to it. files_, firstRows_ and previewWidths_ share the
// document index, and rowCount_ is the sum of rowsOf over all documents; clear, append and
// setExpanded change them together between the model's begin and end calls.
int FolderSearchRows::rowsOf(const FolderSearchFile& file) {
  return 1 + (file.isExpanded ? int(file.file.hits.size()) : 0);
}

// The font arrives with the clearing because the stored widths hold for one font.
void FolderSearchRows::clear(const QFont& font) {
  beginResetModel();
  files_.clear();
  firstRows_.clear();
  previewWidths_.clear();
  rowCount_ = 0;
  font_ = font;
  endResetModel();
}

void FolderSearchRows::append(const WorkspaceSearch::FileResult& file, std::vector<qreal> previewWidths) {
  Q_ASSERT(previewWidths.size() == size_t(file.hits.size()));
  const int added = 1 + int(file.hits.size());
  // The last row is inclusive: with 10 rows present, a document with 3 hits takes rows 10 to 13.
  beginInsertRows({}, rowCount_, rowCount_ + added - 1);
  firstRows_.push_back(rowCount_);
  files_.append({file, true});
  previewWidths_.push_back(std::move(previewWidths));
  rowCount_ += added;
  endInsertRows();
}

void FolderSearchRows::setExpanded(qsizetype file, bool expanded) {
  if (file < 0 || file >= files_.size() || files_[file].isExpanded == expanded) return;
  const int hits = int(files_[file].file.hits.size());
  const int first = firstRows_[size_t(file)] + 1;
  if (expanded) {
    beginInsertRows({}, first, first + hits - 1);
  } else {
    beginRemoveRows({}, first, first + hits - 1);
  }
  files_[file].isExpanded = expanded;
  const int change = expanded ? hits : -hits;
  // With first rows 0, 4 and 9, folding the second document removes rows 5 to 8 and moves the
  // third to 5.
  for (size_t later = size_t(file) + 1; later < firstRows_.size(); ++later) firstRows_[later] += change;
  rowCount_ += change;
  if (expanded) {
    endInsertRows();
  } else {
    endRemoveRows();
  }
  // The document's own row draws its chevron anew.
  const QModelIndex own = index(firstRows_[size_t(file)]);
  emit dataChanged(own, own);
}

FolderSearchRows::Place FolderSearchRows::placeAt(int row) const {
  if (row < 0 || row >= rowCount_) return {};
  // With first rows 0, 4 and 9, row 6 lies in document 1 as hit 6 - 4 - 1 = 1; row 4 gives hit -1,
  // the document's own row.
  const auto after = std::upper_bound(firstRows_.begin(), firstRows_.end(), row);
  const qsizetype file = qsizetype(after - firstRows_.begin()) - 1;
  return {file, row - firstRows_[size_t(file)] - 1};
}

int FolderSearchRows::rowOf(Place place) const {
  if (place.file < 0 || place.file >= files_.size()) return -1;
  const FolderSearchFile& file = files_[place.file];
  if (place.isFile()) return firstRows_[size_t(place.file)];
  // Hits of a folded document have no row.
  if (!file.isExpanded || place.hit >= file.file.hits.size()) return -1;
  return firstRows_[size_t(place.file)] + 1 + int(place.hit);
}

// Finds the first hit on that line; `line` counts from 0. A folded document gives -1 like an
// unknown path.
int FolderSearchRows::rowOfHit(const QString& relativePath, qsizetype line) const {
  for (qsizetype file = 0; file < files_.size(); ++file) {
    if (files_[file].file.file.relativePath != relativePath) continue;
    const QList<WorkspaceSearch::Hit>& hits = files_[file].file.hits;
    for (qsizetype hit = 0; hit < hits.size(); ++hit)
      if (hits[hit].line == line) return rowOf({file, hit});
  }
  return -1;
}

int FolderSearchRows::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rowCount_; }

QVariant FolderSearchRows::data(const QModelIndex& index, int role) const {
  const Place place = placeAt(index.row());
  if (place.file < 0) return {};
  const FolderSearchFile& file = files_[place.file];
  if (place.isFile()) {
    switch (role) {
      case Qt::DisplayRole:
        return file.file.file.name();
      case Qt::ToolTipRole: {
        const QString folder = file.file.file.folder();
        return folder.isEmpty() ? QVariant() : QVariant(folder);
      }
      case Qt::AccessibleDescriptionRole:
        // Names what activating the row would do, not its present state.
        return file.isExpanded ? QCoreApplication::translate("FolderSearch", "Collapse")
                               : QCoreApplication::translate("FolderSearch", "Expand");
      default:
        return {};
    }
  }
  const WorkspaceSearch::Hit& hit = file.file.hits[place.hit];
  switch (role) {
    case Qt::DisplayRole:
      return hit.preview;
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
      return QCoreApplication::translate("FolderSearch", "Line %1").arg(QString::number(hit.line + 1));
    default:
      return {};
  }
}

}  // namespace nv
