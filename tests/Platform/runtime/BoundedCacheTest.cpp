// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QString>
#include <thread>
#include <vector>

#include "Platform/runtime/BoundedCache.h"

using nv::platform::BoundedCache;

TEST(BoundedCache, EvictsTheLeastRecentlyUsedBeyondEitherLimit) {
  BoundedCache<QString, int> cache(3, 100);
  cache.setObject("a", 1, 10);
  cache.setObject("b", 2, 10);
  cache.setObject("c", 3, 10);
  EXPECT_EQ(cache.object("a"), 1);  // a is now the most recent
  cache.setObject("d", 4, 10);
  EXPECT_EQ(cache.object("b"), std::nullopt);
  EXPECT_EQ(cache.count(), 3);

  // Cost: 85 more is one entry too many and over the cost limit: c, then a go.
  cache.setObject("e", 5, 85);
  EXPECT_EQ(cache.object("c"), std::nullopt);
  EXPECT_EQ(cache.object("a"), std::nullopt);
  EXPECT_EQ(cache.object("d"), 4);
  EXPECT_EQ(cache.totalCost(), 95);

  // Replacing keeps one entry with the new cost; too costly an entry is not kept.
  cache.setObject("d", 40, 5);
  EXPECT_EQ(cache.object("d"), 40);
  EXPECT_EQ(cache.totalCost(), 90);
  cache.setObject("e", 6, 101);
  EXPECT_EQ(cache.object("e"), std::nullopt);
  EXPECT_EQ(cache.totalCost(), 5);

  cache.remove("d");
  EXPECT_EQ(cache.count(), 0);
  cache.setObject("f", 7, 1);
  cache.removeAll();
  EXPECT_EQ(cache.object("f"), std::nullopt);
  EXPECT_EQ(cache.totalCost(), 0);
}

TEST(BoundedCache, StaysWithinItsLimitsUnderConcurrentUse) {
  BoundedCache<int, int> cache(50, 400);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&cache, t] {
      for (int i = 0; i < 2000; ++i) {
        const int key = (i * 7 + t) % 120;
        cache.setObject(key, i, key % 13);
        if (const std::optional<int> found = cache.object(key + 1)) (void)*found;
        if (i % 97 == 0) cache.remove(key);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_LE(cache.count(), 50);
  EXPECT_LE(cache.totalCost(), 400);
}
