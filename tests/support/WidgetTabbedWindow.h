// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A tabbed window backed by a plain widget: closing the widget tells the
// window's about-to-close signal.
#include <QEvent>
#include <QWidget>
#include <memory>

#include "Platform/window/TabbedWindow.h"

namespace nv::testing {

class WidgetTabbedWindow final : public platform::TabbedWindow {
 public:
  explicit WidgetTabbedWindow(const QString& title) : widget_(std::make_unique<QWidget>()) {
    widget_->setWindowTitle(title);
    widget_->installEventFilter(this);
  }
  QWidget& widget() { return *widget_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == widget_.get() && event->type() == QEvent::Close) emit aboutToClose();
    return false;
  }

 private:
  std::unique_ptr<QWidget> widget_;
};

}  // namespace nv::testing
