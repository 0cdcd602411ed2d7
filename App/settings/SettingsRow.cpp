// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/settings/SettingsRow.h"

#include <QHBoxLayout>
#include <QLabel>

#include "App/settings/SettingsLook.h"

namespace nv {

// Puts a label and an optional control into one horizontal layout. Without a control no stretch is
// added, so the label can fill the row, which textRow() needs for its wrapping.
SettingsRow::SettingsRow(const QString& label, QWidget* control, QWidget* parent)
    : QWidget(parent), label_(new QLabel(label, this)), control_(control) {
  setMinimumHeight(minimumHeight);
  label_->setFont(settingsFont(labelPixels));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(inset, 0, inset, 0);
  layout->setSpacing(spacing);
  layout->addWidget(label_, 0, Qt::AlignVCenter);
  if (control_) {
    layout->addStretch(1);
    // Adding the control makes the row its parent, so it is deleted with the row.
    layout->addWidget(control_, 0, Qt::AlignVCenter);
  }
}

SettingsRow* SettingsRow::textRow(const QString& text, QWidget* parent) {
  auto* row = new SettingsRow(text, nullptr, parent);
  row->label_->setWordWrap(true);
  return row;
}

}  // namespace nv
