// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "[[" completion list: a floating panel 280 wide with one row per
// offered document (the document symbol, its name and, when it has one, its
// folder cut at its head), the model's selection on the selected-row
// background. A click on a row chooses it through the action given; each
// move of the selection announces the document. The list never takes the
// keyboard focus: the editor keeps the typing. Main thread only.
#include <QList>
#include <functional>

#include "App/chrome/FloatingChrome.h"
#include "Editor/workspace/QuickOpenRanking.h"

namespace nv {

class AccessibleChoice;
class WikiCompletionModel;

class WikiCompletionList : public FloatingChrome {
 public:
  using Choose = std::function<void(const QuickOpenRanking::Match& match)>;
  static constexpr int listWidth = 280;
  static constexpr double shadow = 0.1;

  // `theme` null: the list follows the appearance suite's own setting.
  WikiCompletionList(WikiCompletionModel& model, Choose choose, QWidget* parent = nullptr,
                     CurrentTheme* theme = nullptr);

  const QList<AccessibleChoice*>& rows() const { return rows_; }

 private:
  void modelChanged(const QString& property);
  void fillRows();
  void applyStyle();

  WikiCompletionModel& model_;
  Choose choose_;
  QList<AccessibleChoice*> rows_;
};

}  // namespace nv
