// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The field of the Files page that names the subfolder images go to: a
// frameless text field 200 wide with 6 of inner margin on every side, on the
// theme's field colour rounded by 4. Every edit is stored at once, as typed;
// refresh() shows a name stored elsewhere. Main thread only.
#include <QLineEdit>

#include "Platform/runtime/Binding.h"

namespace nv {

class CurrentTheme;

class FileSettingsSubfolderField : public QLineEdit {
 public:
  static constexpr int fieldWidth = 200;
  static constexpr int margin = 6;
  static constexpr double cornerRadius = 4;

  explicit FileSettingsSubfolderField(Binding<QString> name, QWidget* parent = nullptr);

  // Shows the stored name when it differs from the text (the cursor stays
  // where it is while they agree).
  void refresh();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Binding<QString> name_;
  CurrentTheme* theme_;
};

}  // namespace nv
