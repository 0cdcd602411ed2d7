// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Time since the user last touched a key, the mouse, a wheel, a tablet or a
// touch screen, from an application event filter. Created on first use; call
// instance() early so the first answer counts from start-up. Main thread only.
#include <QElapsedTimer>
#include <QObject>

namespace nv::platform {

class InputIdle : public QObject {
  Q_OBJECT

 public:
  static InputIdle& instance();

  double secondsSinceLastInput() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  InputIdle();
  ~InputIdle() override;

  QElapsedTimer sinceInput_;
};

}  // namespace nv::platform
