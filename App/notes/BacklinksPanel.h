// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The backlinks of the shown document in the side column: a "Backlinks"
// header with the number of linking documents, then the list of them, per
// document its name and one row per linking line, or a line saying that
// links are being looked for or that none were found. A hit opens through
// `open` with its document, the hit and the list's generation (read when
// the list was built). The list draws only the rows on screen; a long
// list's rows are put in a few hundred at a time, one turn of the event
// loop after another, in list order, while the count shows the whole list
// at once. Its natural height is its content's, measured no further than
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
  // Every result of the model has its rows.
  bool isComplete() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void showResults();
  // Puts the next few documents into the list; another turn follows while
  // some are still missing.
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
  // A turn that puts in more rows is waiting.
  bool isStreaming_ = false;
  // Roughly the rows measured and put in per turn.
  static constexpr qsizetype rowsPerTurn = 300;
};

}  // namespace nv
