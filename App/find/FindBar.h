// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The floating find-and-replace bar over a FindModel: the replace toggle,
// the query box with the match counter, previous, next and "Done", and while
// the model shows replace, the replacement box, "Replace" and "Replace All".
// Every action is the model's. Return in the query field steps (backwards
// with Shift), Return in the replacement field replaces, Escape anywhere in
// the bar ends the find. The query field takes the focus when the bar shows
// and at each focus request of the model. Main thread only.
#include "App/chrome/FloatingChrome.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace nv {

class FindModel;

class FindBar : public FloatingChrome {
 public:
  explicit FindBar(FindModel& model, QWidget* parent = nullptr, CurrentTheme* theme = nullptr);

  QLineEdit* queryField() const { return query_; }
  QLineEdit* replacementField() const { return replacement_; }
  QLabel* counter() const { return counter_; }
  QToolButton* replaceToggle() const { return toggle_; }
  QToolButton* previousButton() const { return previous_; }
  QToolButton* nextButton() const { return next_; }
  QPushButton* doneButton() const { return done_; }
  QPushButton* replaceButton() const { return replace_; }
  QPushButton* replaceAllButton() const { return replaceAll_; }
  QWidget* queryBox() const { return queryBox_; }
  QWidget* replacementBox() const { return replacementBox_; }
  // The counter's text for the model as it is; empty while no counter shows.
  QString counterText() const;
  void refresh();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void applyStyle();
  void focusQuery();

  FindModel& model_;
  QWidget* queryBox_;
  QLineEdit* query_;
  QLabel* counter_;
  QToolButton* toggle_;
  QToolButton* previous_;
  QToolButton* next_;
  QPushButton* done_;
  QWidget* replaceRow_;
  QWidget* replacementBox_;
  QLineEdit* replacement_;
  QPushButton* replace_;
  QPushButton* replaceAll_;
  int focusRequest_ = 0;
};

}  // namespace nv
