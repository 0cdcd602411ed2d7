// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A label that wraps its text at word boundaries and remembers the height
// it needs for a width: a layout asks it again on every change around it,
// and working the lines out anew each time costs a text layout per ask.
#include <QLabel>
#include <QMargins>

namespace nv::platform {

class WrappingLabel : public QLabel {
 public:
  explicit WrappingLabel(QWidget* parent = nullptr);

  int heightForWidth(int width) const override;

 private:
  // What the remembered height was worked out for.
  struct Measured {
    QString text;
    QFont font;
    QMargins margins;
    int width = -1;
    int height = 0;
  };
  mutable Measured measured_;
};

}  // namespace nv::platform
