// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Customize Toolbar…": a dialog over one window's toolbar that lists every
// item the window declares, each with its symbol and title, checked while
// the toolbar shows it. Checking, unchecking and moving an item rearranges
// the toolbar's shared layout at once, so every window of that toolbar
// follows; items the user may not change stay put, and the section
// markers keep their places. "Restore Defaults" forgets the arrangement,
// "Done" closes. Main thread only.
#include <QDialog>
#include <QList>

#include "Platform/window/ToolbarItem.h"

class QListWidget;
class QPushButton;

namespace nv {

namespace platform {
class SceneWindow;
class ToolbarLayout;
}  // namespace platform

class ToolbarCustomizer : public QDialog {
 public:
  // `window` has a toolbar layout.
  explicit ToolbarCustomizer(platform::SceneWindow& window);

  // Opens the dialog for the key window's toolbar; false when it has no arrangement.
  static bool showForKeyWindow();

  QListWidget* list() const { return list_; }
  QPushButton* moveUpButton() const { return up_; }
  QPushButton* moveDownButton() const { return down_; }
  QPushButton* restoreButton() const { return restore_; }
  QPushButton* doneButton() const { return done_; }

 private:
  void fill();
  void apply();
  void move(int step);
  void showButtons();

  platform::ToolbarLayout& layout_;
  QList<platform::ToolbarItem> palette_;
  QListWidget* list_;
  QPushButton* up_;
  QPushButton* down_;
  QPushButton* restore_;
  QPushButton* done_;
  bool filling_ = false;
};

}  // namespace nv
