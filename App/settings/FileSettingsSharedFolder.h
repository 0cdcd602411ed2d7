// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The shared-folder control of the Files page: on one line, the stored
// folder with the home folder written as "~" ("Choose a folder…" while none
// is stored), elided in the middle in the theme's secondary text colour,
// then "Choose…", which opens a folder panel starting in the stored folder.
// A chosen folder is stored as the panel gives it; a cancel changes nothing.
// refresh() shows a folder stored elsewhere. Main thread only.
#include <QWidget>

#include "Platform/runtime/Binding.h"

namespace nv {

class SettingsButton;

class FileSettingsSharedFolder : public QWidget {
 public:
  explicit FileSettingsSharedFolder(Binding<QString> folder, QWidget* parent = nullptr);

  // What the text shows before eliding.
  QString shownText() const;
  QWidget* pathText() const { return pathText_; }
  SettingsButton* chooseButton() const { return choose_; }
  // Runs the folder panel and stores the chosen folder.
  void choose();
  void refresh();

 private:
  Binding<QString> folder_;
  QWidget* pathText_;
  SettingsButton* choose_;
};

}  // namespace nv
