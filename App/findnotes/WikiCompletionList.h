#pragma once
// The "[[" completion list: 280 wide, one row per offered document with its
// name and, when it has one, its folder; the model's selection highlighted.
// A click on a row chooses it through the action given. The list never
// takes the keyboard focus: the editor keeps the typing. Main thread only.
#include <QFrame>
#include <functional>

#include "Editor/workspace/QuickOpenRanking.h"

namespace nv {

class WikiCompletionModel;

class WikiCompletionList : public QFrame {
 public:
  using Choose = std::function<void(const QuickOpenRanking::Match& match)>;
  static constexpr int width = 280;

  WikiCompletionList(WikiCompletionModel& model, Choose choose, QWidget* parent = nullptr);

  // The rectangle of row `row` in the list's coordinates.
  QRect rowRect(qsizetype row) const;
  void refresh();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  int rowHeight() const;

  WikiCompletionModel& model_;
  Choose choose_;
};

}  // namespace nv
