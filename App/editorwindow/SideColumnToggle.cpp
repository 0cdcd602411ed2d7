// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/editorwindow/SideColumnToggle.h"

#include <QCoreApplication>

#include "App/editorwindow/SettingsVocabulary.h"
#include "Platform/files/StoredValues.h"
#include "Platform/files/UserDefaults.h"

namespace nv {

namespace {

// Ties a checkable action to the stored outline setting. The store holds the truth: toggle()
// writes the opposite of what it reads there, and follow() copies the stored value to the check
// mark and tool tip, both after a toggle and when the store reports this key.
QString sideColumnKey() { return settingskeys::outlineVisible().key(); }

}  // namespace

SideColumnToggle::SideColumnToggle(platform::UserDefaults& standard, QObject* parent)
    : QObject(parent),
      standard_(standard),
      action_(new QAction(QCoreApplication::translate("SideColumnToggle", "Outline"), this)) {
  action_->setCheckable(true);
  // triggered comes from the user's click and not from setChecked(), so follow() can set the check
  // mark without toggling the setting again.
  connect(action_, &QAction::triggered, this, [this] { toggle(); });
  connect(&standard_, &platform::UserDefaults::changed, this, [this](const QString& key) {
    if (key == sideColumnKey()) follow();
  });
  follow();
}

bool SideColumnToggle::outlineVisible() const {
  return platform::storedBool(standard_, sideColumnKey()).value_or(settingskeys::outlineVisible().fallback);
}

void SideColumnToggle::toggle() {
  standard_.set(!outlineVisible(), sideColumnKey());
  // An equal stored value tells no one.
  follow();
}

void SideColumnToggle::follow() {
  const bool on = outlineVisible();
  action_->setChecked(on);
  action_->setToolTip(on ? QCoreApplication::translate("SideColumnToggle", "Hide Outline")
                         : QCoreApplication::translate("SideColumnToggle", "Show Outline"));
}

// Label, help text and enabled state are copied as they are now; a later change of the action does
// not reach an item already returned.
platform::ToolbarItem SideColumnToggle::toolbarItem(const QString& identifier) const {
  platform::ToolbarItem item;
  item.identifier = identifier;
  item.column = platform::ToolbarItem::Column::detail;
  item.action = action_;
  item.label = action_->text();
  item.symbolName = symbolName();
  item.helpText = action_->toolTip();
  item.enabled = action_->isEnabled();
  return item;
}

}  // namespace nv
