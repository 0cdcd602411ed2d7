// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rows of the folder search's result list as an item model: one row per
// document and, below an expanded document, one per line hit. Documents are
// appended as the search finds them, so a grown result costs only its new
// rows. Each hit comes with its preview's width (`hitPreviewWidths`),
// measured before it is appended, so a row's height at any width needs no text layout. Main
// thread only.
#include <QAbstractListModel>
#include <QFont>
#include <vector>

#include "App/find/FolderSearchFile.h"

namespace nv {

class FolderSearchRows : public QAbstractListModel {
 public:
  // A row's document and hit: `hit` is -1 on the document's own row.
  struct Place {
    qsizetype file = -1;
    qsizetype hit = -1;
    bool isFile() const { return hit < 0; }
    bool operator==(const Place&) const = default;
  };

  using QAbstractListModel::QAbstractListModel;

  const QList<FolderSearchFile>& files() const { return files_; }

  // Drops every row; the widths that follow are in `font`.
  void clear(const QFont& font);
  // Adds a document's rows after those held, with its hits' preview widths.
  void append(const WorkspaceSearch::FileResult& file, std::vector<qreal> previewWidths);
  void setExpanded(qsizetype file, bool expanded);

  Place placeAt(int row) const;
  // The row of a document (hit -1) or of one of its hits; -1 when the
  // document is folded or out of range.
  int rowOf(Place place) const;
  // The row of the hit on `line` of the document at `relativePath`, or -1.
  int rowOfHit(const QString& relativePath, qsizetype line) const;

  // The width of a hit's preview in the font the rows were cleared with.
  qreal previewWidth(Place place) const { return previewWidths_[size_t(place.file)][size_t(place.hit)]; }
  const QFont& font() const { return font_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  // The rows a document takes: its own and its shown hits.
  static int rowsOf(const FolderSearchFile& file);

  QList<FolderSearchFile> files_;
  // The row of each document's own row, ascending.
  std::vector<int> firstRows_;
  int rowCount_ = 0;
  // Each document's hit preview widths in `font_`.
  std::vector<std::vector<qreal>> previewWidths_;
  QFont font_;
};

}  // namespace nv
