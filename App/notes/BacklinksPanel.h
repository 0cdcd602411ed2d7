// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The backlinks of the shown document in the side column: a "Backlinks"
// header with the number of linking documents, then the list of them, per
// document its name and one row per linking line, or a line saying that
// links are being looked for or that none were found. A hit opens through
// `open` with its document, the hit and the list's generation (read when
// the list was built). The list draws only the rows on screen; a long
// list's rows are put in a few hundred at a time, in list order, the first
// at once and the next as the list is scrolled to its last row, while the
// count shows the whole list at once. Its natural height is its content's, measured no further than
// its maximum height; the side column caps it. Main thread only.
#include <QWidget>
#include <functional>

#include "App/appearance/WindowStyle.h"
#include "App/notes/BacklinksRows.h"
#include "Editor/workspace/WorkspaceSearch.h"

class QLabel;

namespace nv {

class BacklinksList;
class BacklinksModel;
class CurrentTheme;

class BacklinksPanel : public QWidget {
 public:
  using Open = std::function<void(const WorkspaceFile& file, const WorkspaceSearch::Hit& hit, int generation)>;

  // `model` outlives the panel; `theme` null: the appearance suite's.
  BacklinksPanel(BacklinksModel& model, Open open, CurrentTheme* theme = nullptr, QWidget* parent = nullptr);
  ~BacklinksPanel() override;

  QString headerText() const;
  // The number of documents shown; empty without results.
  QString countText() const;
  // "Looking for links…" or "No documents link here."; empty while the list shows.
  QString message() const;
  // The list of linking documents and their hits; hidden without results.
  BacklinksList* list() const { return list_; }
  // The generation the list was built for.
  int shownGeneration() const { return rows_.generation(); }
  // The first rows are in: every result's, or a few hundred with more to
  // come as the list scrolls.
  bool isShowing() const;
  // Every result of the model has its rows.
  bool isComplete() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void showResults();
  // Puts the next few documents into the list.
  void putInMore();
  void showState();
  void applyStyle();
  int listHeight(int limit) const;

  BacklinksModel& model_;
  Open open_;
  CurrentTheme* theme_;
  WindowStyle style_;
  QLabel* title_;
  QLabel* count_;
  BacklinksRows rows_;
  BacklinksList* list_;
  QLabel* message_;
  // Results after the rows are still to be put in.
  bool hasMore_ = false;
  // Roughly the rows measured and put in per turn.
  static constexpr qsizetype rowsPerTurn = 300;
};

}  // namespace nv
