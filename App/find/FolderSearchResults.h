#pragma once
// The folder search's result list, shown in a workspace window's sidebar in
// place of the file tree: one section headed by the summary, one row per
// document in the result's order, each hit opening through the model with
// the generation the list was built for. With no documents and no search
// running, the no-results placeholder lies over the centre of the list.
// The list has no background of its own; its colours follow the current
// theme. Rows are made in slices between events as the result grows and
// as the list is scrolled, never all at once. Main thread only.
#include <QList>
#include <QWidget>

#include "App/appearance/WindowStyle.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace nv {

class ContentUnavailableView;
class CurrentTheme;
class FolderSearchFile;
class FolderSearchModel;

class FolderSearchResults : public QWidget {
 public:
  // `theme` null: one of the list's own. The model and a given theme
  // outlive the list.
  explicit FolderSearchResults(FolderSearchModel& model, CurrentTheme* theme = nullptr, QWidget* parent = nullptr);

  FolderSearchModel& model() const { return model_; }
  QString summary() const;
  QLabel* summaryLabel() const { return summary_; }
  const QList<FolderSearchFile*>& rows() const { return rows_; }
  // The generation the rows were built for.
  qint64 generation() const { return generation_; }
  // Every document of the result has its row, or the rows reach a screen
  // past the end of what shows: rows further down are made as the list is
  // scrolled towards them, as a lazy list does.
  bool isComplete() const;
  // Null while hidden.
  ContentUnavailableView* placeholder() const { return placeholder_; }
  QScrollArea* scrollArea() const { return scroll_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuildRows();
  // Rows for the documents that have none yet, a few milliseconds' worth
  // at a time, so a long result never holds up the window.
  void buildPendingRows();
  void scheduleRows();
  bool wantsMoreRows() const;
  void showState();
  void applyStyle();
  void placePlaceholder();

  FolderSearchModel& model_;
  CurrentTheme* theme_;
  WindowStyle style_;
  QScrollArea* scroll_;
  QWidget* content_;
  QVBoxLayout* column_;
  QLabel* summary_;
  QList<FolderSearchFile*> rows_;
  // The rows in blocks of a few dozen: a new row lays out its own block,
  // not every row above it.
  QList<QWidget*> blocks_;
  qint64 generation_ = 0;
  bool buildScheduled_ = false;
  ContentUnavailableView* placeholder_ = nullptr;
  QString placeholderQuery_;
};

}  // namespace nv
