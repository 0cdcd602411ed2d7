// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The folder search's result list, shown in a workspace window's sidebar in
// place of the file tree: the summary above one row per document in the
// result's order, each followed by its line hits, every hit opening through
// the model with the generation the list was built for. With no documents
// and no search running, the no-results placeholder lies over the centre of
// the list. The list has no background of its own; its colours follow the
// current theme. A result that grows while its search runs adds only its new
// rows, a few milliseconds' worth per turn of the event loop (measuring the
// hits' previews is what takes the time), so no result holds the window up.
// Main thread only.
#include <QWidget>
#include <vector>

#include "App/appearance/WindowStyle.h"

class QLabel;
class QTimer;

namespace nv {

class ContentUnavailableView;
class CurrentTheme;
class FolderSearchList;
class FolderSearchModel;
class FolderSearchRows;

class FolderSearchResults : public QWidget {
 public:
  // `theme` null: one of the list's own. The model and a given theme
  // outlive the list.
  explicit FolderSearchResults(FolderSearchModel& model, CurrentTheme* theme = nullptr, QWidget* parent = nullptr);
  ~FolderSearchResults() override;

  FolderSearchModel& model() const { return model_; }
  QString summary() const;
  QLabel* summaryLabel() const { return summary_; }
  FolderSearchRows& rows() const { return *rows_; }
  FolderSearchList* list() const { return list_; }
  // The generation the rows were built for.
  qint64 generation() const { return generation_; }
  // Every document of the current result has its rows, all laid out.
  bool isComplete() const;
  // Null while hidden.
  ContentUnavailableView* placeholder() const { return placeholder_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void showResult();
  // Measures and appends the documents the rows lack, for a few
  // milliseconds, and comes back on a timer for the rest.
  void appendPending();
  void showState();
  void applyStyle();
  void placePlaceholder();

  FolderSearchModel& model_;
  CurrentTheme* theme_;
  WindowStyle style_;
  QLabel* summary_;
  FolderSearchRows* rows_;
  FolderSearchList* list_;
  qint64 generation_ = 0;
  // The hit preview widths measured so far of the next document to append.
  std::vector<qreal> measuring_;
  QTimer* appender_;
  ContentUnavailableView* placeholder_ = nullptr;
  QString placeholderQuery_;
};

}  // namespace nv
