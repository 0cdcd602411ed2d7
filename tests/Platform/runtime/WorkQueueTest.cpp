#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>

#include "Platform/runtime/WorkQueue.h"

using namespace nv::platform;

TEST(WorkQueue, RunsOffTheMainThreadAndAfterADelay) {
  std::atomic<QThread*> ranOn{nullptr};
  std::atomic<bool> delayedRan{false};
  workqueue::async(workqueue::QualityOfService::userInteractive, [&] { ranOn = QThread::currentThread(); });
  workqueue::asyncAfter(workqueue::QualityOfService::utility, std::chrono::milliseconds(20),
                        [&] { delayedRan = true; });
  QElapsedTimer clock;
  clock.start();
  while ((!ranOn || !delayedRan) && clock.elapsed() < 10000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  EXPECT_NE(ranOn.load(), nullptr);
  EXPECT_NE(ranOn.load(), QThread::currentThread());
  EXPECT_TRUE(delayedRan);
}
