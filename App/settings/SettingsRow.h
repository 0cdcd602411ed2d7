// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A row of a settings group: the label at 13, a stretch, then the control,
// 12 apart, inset 14 on both sides and at least 42 high; or a row holding
// only a text with the same measures. Main thread only.
#include <QWidget>

class QLabel;

namespace nv {

class SettingsRow : public QWidget {
 public:
  static constexpr int inset = 14;
  static constexpr int spacing = 12;
  static constexpr int minimumHeight = 42;
  static constexpr double labelPixels = 13;

  // Takes `control` (none for a row of text alone).
  SettingsRow(const QString& label, QWidget* control, QWidget* parent = nullptr);
  // A row holding only `text`, wrapped to the row's width.
  static SettingsRow* textRow(const QString& text, QWidget* parent = nullptr);

  QLabel* label() const { return label_; }
  QWidget* control() const { return control_; }

 private:
  QLabel* label_;
  QWidget* control_;
};

}  // namespace nv
