// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A path on one line of a settings page, elided in the middle when it is
// wider than the room it has, so both the start and the file name stay in
// view. The full text is what text() answers. Main thread only.
#include <QWidget>

namespace nv {

class SettingsPathLabel : public QWidget {
  Q_OBJECT

 public:
  explicit SettingsPathLabel(const QString& text = {}, QWidget* parent = nullptr);

  const QString& text() const { return text_; }
  void setText(const QString& text);
  // What is drawn now.
  QString shownText() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
};

}  // namespace nv
