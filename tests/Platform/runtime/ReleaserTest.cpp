// SPDX-License-Identifier: GPL-3.0-or-later
// Values handed to the releaser are destroyed on its own thread, in order,
// whether it was asleep or still looking for more.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Platform/runtime/Releaser.h"

namespace nv::platform {
namespace {

struct Record {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<std::pair<int, std::thread::id>> destroyed;
};

// Notes its number and thread when the last copy goes.
struct Tracked {
  std::shared_ptr<int> token;
  Tracked(Record& record, int number)
      : token(new int(number), [&record](int* n) {
          {
            std::lock_guard guard(record.lock);
            record.destroyed.emplace_back(*n, std::this_thread::get_id());
          }
          record.changed.notify_all();
          delete n;
        }) {}
};

bool waitFor(Record& record, std::size_t count) {
  std::unique_lock guard(record.lock);
  return record.changed.wait_for(guard, std::chrono::seconds(10), [&] { return record.destroyed.size() >= count; });
}

TEST(Releaser, DestroysOnItsOwnThreadInOrder) {
  Record record;
  releaser::release(Tracked(record, 1));
  ASSERT_TRUE(waitFor(record, 1));
  // A burst while it is still looking for more, then one after it has gone to sleep.
  releaser::release(Tracked(record, 2));
  releaser::release(Tracked(record, 3));
  ASSERT_TRUE(waitFor(record, 3));
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  releaser::release(Tracked(record, 4));
  ASSERT_TRUE(waitFor(record, 4));

  std::lock_guard guard(record.lock);
  for (std::size_t i = 0; i < record.destroyed.size(); ++i) {
    EXPECT_EQ(record.destroyed[i].first, int(i) + 1);
    EXPECT_NE(record.destroyed[i].second, std::this_thread::get_id());
  }
}

}  // namespace
}  // namespace nv::platform
