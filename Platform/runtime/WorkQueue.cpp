#include "Platform/runtime/WorkQueue.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QTimer>

namespace nv::platform::workqueue {

void async(QualityOfService qos, std::function<void()> job) {
  const int priority = qos == QualityOfService::userInteractive ? 1 : -1;
  QThreadPool::globalInstance()->start(std::move(job), priority);
}

void asyncAfter(QualityOfService qos, std::chrono::milliseconds delay, std::function<void()> job) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) {
    async(qos, std::move(job));
    return;
  }
  // The timer must live on a thread with an event loop: create it on the main thread.
  QMetaObject::invokeMethod(
      app,
      [app, qos, delay, job = std::move(job)]() mutable {
        QTimer::singleShot(delay, app, [qos, job = std::move(job)]() mutable { async(qos, std::move(job)); });
      },
      Qt::QueuedConnection);
}

}  // namespace nv::platform::workqueue
