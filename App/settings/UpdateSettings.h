// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The updates section, last on the General page: a group without title or
// footer. Where the build checks its own feed: the switch "Check for Updates
// Automatically" (read from and written to the updater each time) and a
// row with "Norvel <version>", the status line and "Check Now". Where the
// package manager updates the build: one row, the title and where updates
// come from. Follows the controller and the current theme. Main thread only.
#include "App/settings/SettingsGroup.h"

class QLabel;

namespace nv {

class AppUpdates;
class SettingsButton;
class SettingsToggle;

class UpdateSettings : public SettingsGroup {
 public:
  static constexpr double textPixels = 13;
  static constexpr int textSpacing = 3;

  // `updates` null: the application's.
  explicit UpdateSettings(AppUpdates* updates = nullptr, QWidget* parent = nullptr);

  SettingsToggle* automaticToggle() const { return toggle_; }
  QLabel* titleLabel() const { return title_; }
  // The status line; hidden while there is nothing to say.
  QLabel* statusLabel() const { return status_; }
  SettingsButton* checkNowButton() const { return checkNow_; }

 private:
  void showStatus();
  void applyColours();

  AppUpdates& updates_;
  CurrentTheme* colours_;
  SettingsToggle* toggle_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* status_ = nullptr;
  SettingsButton* checkNow_ = nullptr;
};

}  // namespace nv
