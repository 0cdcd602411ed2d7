// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The bar of page tabs at the top of the settings window: one button per
// page, 76 × 52, 6 apart and centred, each the page's symbol above its
// title (semibold for the selected page) in the bar-item look, on for the
// selected page. A press selects its page at once; Left and Right move to
// the tab beside it. Main thread only.
#include <QList>
#include <QWidget>

#include "App/settings/SettingsPage.h"
#include "Platform/runtime/Binding.h"

class QAbstractButton;

namespace nv {

class SettingsTabs : public QWidget {
 public:
  static constexpr QSize buttonSize{76, 52};
  static constexpr int spacing = 6;

  explicit SettingsTabs(Binding<SettingsPage> selection, QWidget* parent = nullptr);

  QAbstractButton* button(SettingsPage page) const;
  // The font of the page's title as drawn now.
  QFont titleFont(SettingsPage page) const;
  // Reads the selection again.
  void refresh();
  // Selects the page `step` tabs from the selected one, if there is one, and
  // moves the keyboard to its tab.
  void step(int step);

 private:
  Binding<SettingsPage> selection_;
  QList<QAbstractButton*> buttons_;
};

}  // namespace nv
