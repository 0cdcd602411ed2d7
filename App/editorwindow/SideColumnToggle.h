// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The toolbar button that shows and hides the side column: "Outline" with
// the "sidebar.right" symbol, flipping "outlineVisible" of the standard
// suite (false when unset). Its tool tip reads "Hide Outline" while the
// column is on and "Show Outline" otherwise, and it follows the setting
// however it changes. Main thread only.
#include <QAction>
#include <QObject>
#include <QString>

#include "Platform/window/ToolbarItem.h"

namespace nv {

namespace platform {
class UserDefaults;
}

class SideColumnToggle : public QObject {
 public:
  // `standard` outlives the toggle.
  explicit SideColumnToggle(platform::UserDefaults& standard, QObject* parent = nullptr);

  static QString identifier() { return QStringLiteral("sideColumn"); }
  static QString symbolName() { return QStringLiteral("sidebar.right"); }

  bool outlineVisible() const;
  // Flips the setting.
  void toggle();
  // Checkable, checked while the column is on; triggering it toggles.
  QAction* action() const { return action_; }
  QString toolTip() const { return action_->toolTip(); }
  // The action as a toolbar item under `identifier`.
  platform::ToolbarItem toolbarItem(const QString& identifier = SideColumnToggle::identifier()) const;

 private:
  void follow();

  platform::UserDefaults& standard_;
  QAction* action_;
};

}  // namespace nv
