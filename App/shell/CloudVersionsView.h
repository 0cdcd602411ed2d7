// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sheet that shows the versions of a synced document in conflict: a
// picker of "Version 1", "Version 2"… with the chosen version's date, its
// text (or why there is none) in a scroll area, and "Copy Version", which
// puts exactly that text on the clipboard. It only shows and copies: the
// document, its file and the revision store are never written. It works on
// the copy it was made with. Main thread only.
#include <QDialog>
#include <QString>

#include "App/shell/CloudConflict.h"

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace nv {

namespace platform {
class UserDefaults;
}
class WindowStyleSource;

class CloudVersionsView : public QDialog {
 public:
  // `suite` (null: the appearance suite) names the theme.
  CloudVersionsView(CloudConflict conflict, platform::UserDefaults* suite = nullptr, QWidget* parent = nullptr);

  const CloudConflict& conflict() const { return conflict_; }
  int selection() const { return selection_; }
  void setSelection(int index);
  // The shown version's text; none for an empty or undecodable version.
  std::optional<QString> selectedText() const;
  // Replaces the clipboard's contents with the shown version's text, when
  // it has one.
  void copyVersion();

  QComboBox* picker() const { return picker_; }
  QLabel* fileLabel() const { return fileLabel_; }
  QLabel* dateLabel() const { return date_; }
  QScrollArea* scrollArea() const { return scroll_; }
  QLabel* contentLabel() const { return content_; }
  QPushButton* copyButton() const { return copy_; }
  QPushButton* closeButton() const { return close_; }

 private:
  void showSelection();
  void applyStyle();

  const CloudConflict conflict_;
  int selection_ = 0;
  WindowStyleSource* styles_;
  QLabel* title_;
  QLabel* fileLabel_;
  QComboBox* picker_;
  QLabel* date_;
  QWidget* panel_;
  QScrollArea* scroll_;
  QLabel* content_;
  QPushButton* copy_;
  QPushButton* close_;
};

}  // namespace nv
