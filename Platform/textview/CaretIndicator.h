// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One caret the view paints and blinks: a frame in view coordinates and a
// hidden flag. The view places it after every insertion point update;
// subclasses may then move, resize, hide or show it.
#include <QObject>
#include <QRectF>

namespace nv::platform {

class CaretIndicator : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  QRectF frame() const { return frame_; }
  void setFrame(const QRectF& frame);
  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden);

 signals:
  void frameDidChange(QRectF oldFrame);
  void needsDisplay(QRectF rect);

 private:
  QRectF frame_;
  bool hidden_ = false;
};

}  // namespace nv::platform
