// SPDX-License-Identifier: GPL-3.0-or-later
// A program that ends while its tasks still wait: one on a continuation that
// nobody resumes, one asleep for an hour. Each task prints "destroyed NAME"
// when its frame goes, which has to happen with the application object, so
// before the program prints "ended" and exits normally.
#include <QCoreApplication>
#include <cstdio>

#include "Platform/async/Clock.h"
#include "Platform/async/OneShot.h"
#include "Platform/async/SpawnedTask.h"
#include "Platform/runtime/Scheduler.h"

namespace {

struct FrameMark {
  const char* name;
  ~FrameMark() {
    std::printf("destroyed %s\n", name);
    std::fflush(stdout);
  }
};

nv::async::Task<void> waitForever(nv::async::OneShot<void> shot) {
  const FrameMark mark{"waiting"};
  co_await shot;
  std::puts("resumed");
}

nv::async::Task<void> sleepAnHour(nv::async::UptimeClock* clock) {
  const FrameMark mark{"sleeping"};
  co_await clock->sleepUntil(clock->now() + 3600);
  std::puts("woke");
}

}  // namespace

int main(int argc, char** argv) {
  {
    QCoreApplication app(argc, argv);
    const nv::async::OneShot<void> shot;
    nv::async::UptimeClock clock;
    nv::async::spawnOnMain(waitForever(shot));
    nv::async::spawnOnMain(sleepAnHour(&clock));
    // Both tasks start, and suspend, on the turn that asks the loop to end.
    nv::platform::Scheduler::instance().performNextTurn(nv::platform::RunMode::common,
                                                        [] { QCoreApplication::quit(); });
    app.exec();
  }
  std::puts("ended");
  return 0;
}
