// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/settings/UpdateSettings.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "App/appearance/CurrentTheme.h"
#include "App/settings/SettingsButton.h"
#include "App/settings/SettingsLook.h"
#include "App/settings/SettingsRow.h"
#include "App/settings/SettingsToggle.h"
#include "App/shell/AppUpdates.h"

namespace nv {

// Builds the updates section and keeps it in step with the updater through signals. available() is
// read once here and decides which widgets exist: without an own feed there is no switch and no
// button, and no signal of the updater is connected. showStatus() works out the status line and
// the button anew at each signal, and applyColours() paints the labels at each theme change; both
// run at the end of the constructor to set the first state. The updater is held by reference and
// has to outlive the group.
UpdateSettings::UpdateSettings(AppUpdates* updates, QWidget* parent)
    : SettingsGroup({}, nullptr, parent),
      updates_(updates ? *updates : AppUpdates::shared()),
      colours_(new CurrentTheme(nullptr, nullptr, this)) {
  setObjectName(QStringLiteral("updateSettings"));
  const bool ownFeed = updates_.available();
  if (ownFeed) {
    toggle_ = new SettingsToggle(QCoreApplication::translate("UpdateSettings", "Check for Updates Automatically"),
                                 {[this] { return updates_.checksAutomatically(); },
                                  [this](const bool& on) { updates_.setChecksAutomatically(on); }});
    addRow(toggle_);
  }

  auto* row = new QWidget;
  row->setMinimumHeight(SettingsRow::minimumHeight);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(SettingsRow::inset, 0, SettingsRow::inset, 0);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(textSpacing);
  texts->setContentsMargins(0, 6, 0, 6);
  // The product and its version as they are, in every language.
  title_ = new QLabel(QStringLiteral("Norvel ") + updates_.versionText(), row);
  status_ = new QLabel(row);
  status_->setWordWrap(true);
  for (QLabel* label : {title_, status_}) {
    label->setFont(settingsFont(textPixels));
    texts->addWidget(label);
  }
  layout->addLayout(texts, 1);
  if (ownFeed) {
    checkNow_ = new SettingsButton(QCoreApplication::translate("UpdateSettings", "Check Now"), row);
    checkNow_->setFont(settingsFont(textPixels));
    layout->addWidget(checkNow_, 0, Qt::AlignVCenter);
    connect(checkNow_, &QAbstractButton::clicked, this, [this] { updates_.checkForUpdates(); });
    connect(&updates_, &AppUpdates::canCheckChanged, this, &UpdateSettings::showStatus);
    connect(&updates_, &AppUpdates::lastCheckFailedChanged, this, &UpdateSettings::showStatus);
    // toggle_ is set here, because this connection is made only where the switch was made.
    connect(&updates_, &AppUpdates::changed, this, [this] { toggle_->refresh(); });
  }
  addRow(row);
  connect(colours_, &CurrentTheme::changed, this, &UpdateSettings::applyColours);
  applyColours();
  showStatus();
}

// The order of the cases matters: while no check can start the line says one is running, even if
// the one before it failed. With nothing to report the text is empty.
void UpdateSettings::showStatus() {
  QString text;
  if (!updates_.available()) {
    text = QCoreApplication::translate("UpdateSettings",
                                       "Updates come from the package manager or the place you installed Norvel from.");
  } else if (!updates_.canCheck()) {
    text = QCoreApplication::translate("UpdateSettings", "Checking for Updates…");
  } else if (updates_.lastCheckFailed()) {
    text = QCoreApplication::translate("UpdateSettings", "Update check failed. You can try again.");
  }
  status_->setText(text);
  // A hidden label takes no room in the layout, so the title then stands alone in the row.
  status_->setVisible(!text.isEmpty());
  // Null where the build has no feed of its own.
  if (checkNow_) checkNow_->setEnabled(updates_.canCheck());
}

void UpdateSettings::applyColours() {
  const WindowStyle style = colours_->style();
  for (QLabel* label : {title_, status_}) paintSecondaryText(label, style);
}

}  // namespace nv
