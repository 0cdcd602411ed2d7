#pragma once
// One line hit of the folder search's result list: a flat button showing
// the hit's snippet on at most two lines (the second cut with "…" when the
// text goes on), its tool tip the one-based line number. Main thread only.
#include <QAbstractButton>
#include <QHash>
#include <memory>
#include <vector>

#include "Editor/workspace/WorkspaceSearch.h"
#include "Platform/text/AttributedString.h"

class QTextLayout;

namespace nv {

struct WindowStyle;

class FolderSearchHitButton : public QAbstractButton {
 public:
  FolderSearchHitButton(const WorkspaceSearch::Hit& hit, const WindowStyle& style, QWidget* parent = nullptr);
  ~FolderSearchHitButton() override;

  const WorkspaceSearch::Hit& hit() const { return hit_; }
  const platform::AttributedString& snippet() const { return snippet_; }
  void setStyle(const WindowStyle& style);

  // The lines the snippet takes at `width`, at most two.
  int lineCount(int width) const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  WorkspaceSearch::Hit hit_;
  platform::AttributedString snippet_;
  // Line counts by width: layouts ask for the size at the row's width and
  // at its minimum by turns, so one remembered width would miss every time.
  mutable QHash<int, int> measuredLines_;
  // The drawn lines, laid out once for the width they were drawn at: a list
  // scrolled or grown draws every shown hit again.
  struct DrawnLine;
  void layOutDrawnLines(qreal width);
  std::vector<DrawnLine> drawnLines_;
  qreal drawnWidth_ = -1;
};

}  // namespace nv
