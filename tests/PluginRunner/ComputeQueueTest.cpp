// SPDX-License-Identifier: GPL-3.0-or-later
// The compute thread: one thread, jobs in order, an 8 MiB stack and the
// queue's label as its name, cut to what the kernel keeps.
#include <gtest/gtest.h>

#include <pthread.h>

#include <future>
#include <thread>
#include <vector>

#include "PluginRunner/ComputeQueue.h"
#include "PluginRunner/Worker.h"

namespace nv {
namespace {

TEST(RunnerComputeQueue, RunsJobsInOrderOnOneNamedThreadWithAnEightMiBStack) {
  std::vector<int> order;
  std::vector<std::thread::id> threads;
  std::promise<std::pair<std::string, std::size_t>> seen;
  // The thread waits until every job is queued, so the one queued from inside comes last.
  std::promise<void> allQueued;
  {
    runner::ComputeQueue queue(std::string(runner::Worker::computationLabel));
    EXPECT_EQ(queue.label(), "app.norvel.pluginrunner.compute");
    queue.async([&] {
      char name[16] = {};
      pthread_getname_np(pthread_self(), name, sizeof name);
      pthread_attr_t attributes;
      std::size_t stack = 0;
      pthread_getattr_np(pthread_self(), &attributes);
      pthread_attr_getstacksize(&attributes, &stack);
      pthread_attr_destroy(&attributes);
      seen.set_value({name, stack});
      allQueued.get_future().wait();
    });
    for (int i = 0; i < 100; ++i) {
      queue.async([&, i] {
        order.push_back(i);
        threads.push_back(std::this_thread::get_id());
        if (i == 0) queue.async([&] { order.push_back(100); });  // queued from inside, runs after the rest
      });
    }
    allQueued.set_value();
  }  // the queue runs what it holds before its thread ends
  const auto [name, stack] = seen.get_future().get();
  EXPECT_EQ(name, "app.norvel.plug");
  EXPECT_GE(stack, runner::ComputeQueue::stackBytes);
  ASSERT_EQ(order.size(), 101u);
  for (int i = 0; i <= 100; ++i) EXPECT_EQ(order[i], i);
  for (const auto& thread : threads) EXPECT_EQ(thread, threads.front());
}

}  // namespace
}  // namespace nv
