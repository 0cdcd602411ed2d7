// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The backlinks of the shown document in the side column: a "Backlinks"
// header with the number of linking documents, then per document its name
// and one button per linking line, or a line saying that links are being
// looked for or that none were found. A hit button hands its document, the
// hit and the list's generation (read when the list was built) to `open`.
// Its natural height is its content's; the side column caps it. A long
// list's rows are made a few at a time, one turn of the event loop after
// another, in list order; the count shows the whole list at once. Main
// thread only.
#include <QList>
#include <QWidget>
#include <functional>

#include "App/appearance/WindowStyle.h"
#include "Editor/workspace/WorkspaceSearch.h"

class QAbstractButton;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace nv {

class BacklinksModel;
class CurrentTheme;

class BacklinksPanel : public QWidget {
 public:
  using Open = std::function<void(const WorkspaceFile& file, const WorkspaceSearch::Hit& hit, int generation)>;

  // `model` outlives the panel; `theme` null: the appearance suite's.
  BacklinksPanel(BacklinksModel& model, Open open, CurrentTheme* theme = nullptr, QWidget* parent = nullptr);

  QString headerText() const;
  // The number of documents shown; empty without results.
  QString countText() const;
  // "Looking for links…" or "No documents link here."; empty while the list shows.
  QString message() const;
  // The hit buttons, in list order.
  QList<QAbstractButton*> hitButtons() const;
  // The generation the list was built for.
  int shownGeneration() const { return shownGeneration_; }
  // Every result of the model has its row.
  bool isComplete() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();
  QWidget* makeRow(const WorkspaceSearch::FileResult& result, int generation);
  void showState();
  void applyStyle();
  void styleRows(const QList<QWidget*>& rows);
  int listHeight(int width) const;

  BacklinksModel& model_;
  Open open_;
  CurrentTheme* theme_;
  WindowStyle style_;
  QLabel* title_;
  QLabel* count_;
  QScrollArea* scroll_;
  QWidget* list_;
  QVBoxLayout* documents_;
  QLabel* message_;
  QList<QWidget*> rows_;
  // What each row shows: a row whose document and hits are unchanged is
  // kept when the same list is updated.
  QList<WorkspaceSearch::FileResult> rowResults_;
  int shownGeneration_ = 0;
  // More rows than one turn makes are waiting for the next turn.
  bool isStreaming_ = false;
  static constexpr qsizetype rowsPerTurn = 40;
};

}  // namespace nv
