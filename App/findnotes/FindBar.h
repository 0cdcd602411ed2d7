#pragma once
// The find bar over a FindModel: the query and replacement fields (the
// latter while the model shows replace), the match count, previous, next,
// replace, replace all and done. Return in the query field steps to the
// next match, Shift+Return to the previous; Escape in either field ends
// the find.
// Main thread only.
#include <QFrame>

class QLabel;
class QLineEdit;
class QPushButton;

namespace nv {

class FindModel;

class FindBar : public QFrame {
 public:
  explicit FindBar(FindModel& model, QWidget* parent = nullptr);

  QLineEdit* queryField() const { return query_; }
  QLineEdit* replacementField() const { return replacement_; }
  void refresh();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  FindModel& model_;
  QLineEdit* query_;
  QLineEdit* replacement_;
  QLabel* count_;
  QWidget* replaceRow_;
  int focusRequest_ = 0;
};

}  // namespace nv
