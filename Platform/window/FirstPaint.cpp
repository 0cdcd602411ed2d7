// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/window/FirstPaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <memory>
#include <utility>

#include "Platform/runtime/MainThread.h"

namespace nv::platform {

namespace {

class FirstPaintWatch : public QObject {
 public:
  FirstPaintWatch(QWidget& watched, std::shared_ptr<std::function<void()>> painted)
      : QObject(&watched), painted_(std::move(painted)) {
    watched.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      watched->removeEventFilter(this);
      QTimer::singleShot(0, watched, [painted = painted_] {
        if (*painted) std::exchange(*painted, {})();
      });
      deleteLater();
    }
    return false;
  }

 private:
  std::shared_ptr<std::function<void()>> painted_;
};

}  // namespace

void afterFirstPaint(QWidget& widget, std::function<void()> painted, int fallbackMilliseconds) {
  Q_ASSERT(isMainThread());
  // Whichever comes first calls it; the other finds it spent.
  auto once = std::make_shared<std::function<void()>>(std::move(painted));
  new FirstPaintWatch(widget, once);
  // Not bound to the widget: work waiting for a window closed at once still runs.
  QTimer::singleShot(fallbackMilliseconds, QCoreApplication::instance(), [once] {
    if (*once) std::exchange(*once, {})();
  });
}

}  // namespace nv::platform
