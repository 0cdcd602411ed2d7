// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rows of the backlinks list as an item model: one row per linking
// document, then one per linking line of it. The documents shown are
// replaced a run at a time, so a list that grows or changes by a few
// documents costs only those rows. Each hit comes with its preview's width
// (`hitPreviewWidths`), measured when its document is put in, so a row's height at any width
// needs no text layout. A document's own row is not enabled: the keyboard
// walks the hits. Main thread only.
#include <QAbstractListModel>
#include <QFont>
#include <QList>
#include <functional>
#include <vector>

#include "Editor/workspace/WorkspaceSearch.h"

namespace nv {

class BacklinksRows : public QAbstractListModel {
 public:
  // A row's document and hit: `hit` is -1 on the document's own row.
  struct Place {
    qsizetype file = -1;
    qsizetype hit = -1;
    bool isFile() const { return hit < 0; }
    bool operator==(const Place&) const = default;
  };

  using QAbstractListModel::QAbstractListModel;

  const QList<WorkspaceSearch::FileResult>& files() const { return files_; }
  // The backlinks generation the documents were shown for.
  int generation() const { return generation_; }
  qsizetype hitCount() const { return qsizetype(rowCount_) - files_.size(); }

  // Drops every row; the documents that follow belong to `generation` and
  // their widths are measured in `font`.
  void clear(int generation, const QFont& font);
  // Puts `files` in place of the `removed` documents from `at` on, each
  // with its hits' preview widths (in `font()`).
  void replace(qsizetype at, qsizetype removed, const QList<WorkspaceSearch::FileResult>& files,
               std::vector<std::vector<qreal>> widths);

  Place placeAt(int row) const;
  // The row of a document (hit -1) or of one of its hits; -1 out of range.
  int rowOf(Place place) const;
  const WorkspaceSearch::Hit& hitAt(Place place) const { return files_[place.file].hits[place.hit]; }
  qreal previewWidth(Place place) const { return widths_[size_t(place.file)][size_t(place.hit)]; }
  const QFont& font() const { return font_; }

  // Whether more documents wait to be put in, and what puts them in: the
  // view asks when its last row shows.
  std::function<bool()> hasMore;
  std::function<void()> putInMore;

  int rowCount(const QModelIndex& parent = {}) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  void countRows(qsizetype from);

  QList<WorkspaceSearch::FileResult> files_;
  std::vector<std::vector<qreal>> widths_;
  // The row of each document's own row, ascending.
  std::vector<int> firstRows_;
  int rowCount_ = 0;
  int generation_ = 0;
  QFont font_;
};

}  // namespace nv
