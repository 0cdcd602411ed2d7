// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>
#include <QString>

namespace nv::platform {

// One line of plain text, cut with an ellipsis to the width it is given; the
// whole text stays its tool tip and its accessible name.
class ElidedLabel : public QLabel {
 public:
  ElidedLabel(QString fullText, Qt::TextElideMode mode, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  const QString& fullText() const { return fullText_; }
  // Shows `fullText` from now on, cut to the present width.
  void setFullText(const QString& fullText);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QString fullText_;
  const Qt::TextElideMode mode_;
};

}  // namespace nv::platform
