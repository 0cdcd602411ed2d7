// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/settings/EditingSettings.h"

#include <QCoreApplication>
#include <QVBoxLayout>

#include "App/editorwindow/SettingsVocabulary.h"
#include "App/settings/SettingsGroup.h"
#include "App/settings/SettingsToggle.h"
#include "Platform/runtime/MainThread.h"

namespace nv {

// Builds a page whose switches come from one table of label and settings key. A click on a switch
// goes through its binding into the stored setting, and the binding's valueChanged comes back to
// refresh() the same switch, so the control shows what is stored. The order of the table is the
// order of the rows and of toggles().
EditingSettings::EditingSettings(QWidget* parent) : QWidget(parent), group_(new SettingsGroup) {
  Q_ASSERT(platform::isMainThread());
  setObjectName(QStringLiteral("editingSettings"));
  namespace keys = settingskeys;
  const std::pair<const char*, SettingsKey<bool>> switches[] = {
      {QT_TRANSLATE_NOOP("EditingSettings", "Check Spelling While Typing"), keys::spellChecking()},
      {QT_TRANSLATE_NOOP("EditingSettings", "Show Word Count"), keys::wordCountVisible()},
      {QT_TRANSLATE_NOOP("EditingSettings", "Show Styles Bar"), keys::stylesBarVisible()},
      {QT_TRANSLATE_NOOP("EditingSettings", "Move To-Dos to the Bottom When Checked"), keys::movesDoneTodosToBottom()},
  };
  for (const auto& [label, key] : switches) {
    // The reference stays good while bindings_ grows, because the vector moves only the
    // unique_ptrs and not the bindings they own.
    platform::DefaultsBinding<bool>& binding = *bindings_.emplace_back(key.bind());
    auto* toggle = new SettingsToggle(QCoreApplication::translate("EditingSettings", label), binding.binding());
    connect(&binding, &platform::DefaultsBindingBase::valueChanged, toggle, &SettingsToggle::refresh);
    group_->addRow(toggle);
    toggles_.append(toggle);
  }
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(group_);
}

EditingSettings::~EditingSettings() = default;

}  // namespace nv
