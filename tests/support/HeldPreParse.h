// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pre-parses held on their worker once done, so that a test sees what an
// editor shows while its text's parse still runs, and whether the main
// thread keeps turning meanwhile.
#include <QThread>
#include <QTimer>
#include <atomic>
#include <memory>

#include "MarkdownEngine/configuration/ParsePrefetch.h"
#include "tests/support/EventLoopWait.h"

namespace nv::testing {

// Holds every pre-parse on its worker, once done, until release() or the end of the scope.
class HeldPreParse {
 public:
  HeldPreParse() {
    ParsePrefetch::setFollowUp([released = released_](const DocumentParseState&) {
      for (int waited = 0; !*released && waited < 30000; waited += 5) QThread::msleep(5);
      return std::shared_ptr<const void>();
    });
  }
  ~HeldPreParse() {
    release();
    ParsePrefetch::setFollowUp({});
  }
  HeldPreParse(const HeldPreParse&) = delete;
  HeldPreParse& operator=(const HeldPreParse&) = delete;
  void release() { released_->store(true); }

 private:
  std::shared_ptr<std::atomic<bool>> released_ = std::make_shared<std::atomic<bool>>(false);
};

// Whether the main thread keeps turning: a timer's ticks counted while waiting for them.
inline bool keepsTurning() {
  int turns = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++turns; });
  ticker.start(1);
  return testwait::until([&] { return turns >= 50; });
}

}  // namespace nv::testing
