// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Editing page of the settings window: one group of four switches over
// the standard suite, which every editor window reads as it changes: spell
// checking, the word count, the styles bar and moving checked to-dos to the
// bottom. Each switch stores its change at once and follows changes made
// elsewhere. Main thread only.
#include <QList>
#include <QWidget>
#include <memory>
#include <vector>

namespace nv {

namespace platform {
template <class T>
class DefaultsBinding;
}

class SettingsGroup;
class SettingsToggle;

class EditingSettings : public QWidget {
 public:
  explicit EditingSettings(QWidget* parent = nullptr);
  ~EditingSettings() override;

  SettingsGroup* group() const { return group_; }
  // The switches, top to bottom.
  const QList<SettingsToggle*>& toggles() const { return toggles_; }

 private:
  SettingsGroup* group_;
  std::vector<std::unique_ptr<platform::DefaultsBinding<bool>>> bindings_;
  QList<SettingsToggle*> toggles_;
};

}  // namespace nv
