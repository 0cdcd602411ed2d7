// SPDX-License-Identifier: GPL-3.0-or-later
// The JavaScript host's counting allocator, called directly with a budget,
// and the engine's promise class that the host tests results against.
#include <gtest/gtest.h>

#include <quickjs.h>

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "PluginRunner/jshost/JSHostBudget.h"

namespace nv {
namespace {

// A budget and an engine allocator state tied together as the jsHost functions expect. The state
// points into this same object, so a copy would still charge the original's budget.
struct JSHostAllocation {
  JSHostBudget budget{};
  JSMallocState state{};
  JSHostAllocation() { state.opaque = &budget; }
  void* take(size_t size) { return jsHostMalloc(&state, size); }
  // The engine's byte count and the budget's must agree. Both include a header for each block, so
  // 100 requested bytes count as 116.
  void expectCounts(size_t blocks, size_t bytes) const {
    EXPECT_EQ(state.malloc_count, blocks);
    EXPECT_EQ(state.malloc_size, bytes);
    EXPECT_EQ(budget.currentBytes, bytes);
  }
};

TEST(JSHostAllocator, LargestRequestFitsAFreshBudget) {
  JSHostAllocation a;
  void* largest = a.take(jsHostLargestRequest);
  ASSERT_NE(largest, nullptr);
  // The largest request plus its header fills the cap exactly, which is why one byte more is
  // refused below even with nothing allocated.
  a.expectCounts(1, jsHostMemoryCap);
  EXPECT_EQ(a.budget.peakBytes, jsHostMemoryCap);
  jsHostFree(&a.state, largest);
  a.expectCounts(0, 0);
  EXPECT_EQ(a.budget.allocationFailed, 0);

  EXPECT_EQ(a.take(jsHostLargestRequest + 1), nullptr);
  EXPECT_EQ(a.budget.allocationFailed, 1);
  a.expectCounts(0, 0);
}

TEST(JSHostAllocator, RequestPastTheCapFailsWithoutCounting) {
  JSHostAllocation a;
  void* live = a.take(100);
  ASSERT_NE(live, nullptr);
  a.expectCounts(1, 116);
  // One byte too many: 116 bytes are live, and this request with its 16-byte header would bring
  // the total to the cap plus 1.
  EXPECT_EQ(a.take(jsHostMemoryCap - 116 - 16 + 1), nullptr);
  EXPECT_EQ(a.budget.allocationFailed, 1);
  a.expectCounts(1, 116);
  // Exactly to the cap still fits; the flag stays set.
  void* rest = a.take(jsHostMemoryCap - 116 - 16);
  ASSERT_NE(rest, nullptr);
  a.expectCounts(2, jsHostMemoryCap);
  EXPECT_EQ(a.budget.allocationFailed, 1);
  jsHostFree(&a.state, rest);
  jsHostFree(&a.state, live);
  a.expectCounts(0, 0);
}

TEST(JSHostAllocator, GrowthMustFitTheRoomLeftWhileShrinkingAlwaysWorks) {
  JSHostAllocation a;
  char* block = static_cast<char*>(a.take(100));
  ASSERT_NE(block, nullptr);
  block[99] = 'z';
  // Leave 50 bytes of room.
  void* filler = a.take(jsHostMemoryCap - 116 - 16 - 50);
  ASSERT_NE(filler, nullptr);
  // The first block counts 116 and the filler, header included, the cap less 166, which leaves 50
  // bytes.
  const size_t full = jsHostMemoryCap - 50;
  a.expectCounts(2, full);

  // Growing from 100 to 151 needs 51 bytes where 50 are left. The refused call must leave the old
  // block valid, with its size and the counts unchanged.
  EXPECT_EQ(jsHostRealloc(&a.state, block, 151), nullptr);
  EXPECT_EQ(a.budget.allocationFailed, 1);
  a.expectCounts(2, full);
  EXPECT_EQ(jsHostUsableSize(block), 100u);

  // Growth is charged by the difference alone: 50 more bytes fit exactly, although a second block
  // of 150 would not.
  block = static_cast<char*>(jsHostRealloc(&a.state, block, 150));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block[99], 'z');
  a.expectCounts(2, jsHostMemoryCap);
  EXPECT_EQ(a.budget.peakBytes, jsHostMemoryCap);

  // Shrinking from 150 to 10 works with the budget full and gives back 140 bytes.
  block = static_cast<char*>(jsHostRealloc(&a.state, block, 10));
  ASSERT_NE(block, nullptr);
  a.expectCounts(2, jsHostMemoryCap - 140);
  EXPECT_EQ(jsHostUsableSize(block), 10u);
  EXPECT_EQ(jsHostUsableSize(nullptr), 0u);

  // Zero frees; a null block allocates.
  EXPECT_EQ(jsHostRealloc(&a.state, block, 0), nullptr);
  // The 10-byte block and its header give back 26 bytes, so 140 below the cap becomes 166. The
  // 20-byte block that follows takes 36, which leaves 130.
  a.expectCounts(1, jsHostMemoryCap - 166);
  block = static_cast<char*>(jsHostRealloc(&a.state, nullptr, 20));
  ASSERT_NE(block, nullptr);
  a.expectCounts(2, jsHostMemoryCap - 130);
  // Null to zero makes nothing, as the engine's own allocator: the regular
  // expression compiler frees its empty character ranges this way.
  EXPECT_EQ(jsHostRealloc(&a.state, nullptr, 0), nullptr);
  a.expectCounts(2, jsHostMemoryCap - 130);
  jsHostFree(&a.state, block);
  jsHostFree(&a.state, filler);
  jsHostFree(&a.state, nullptr);
  a.expectCounts(0, 0);
}

TEST(JSHostAllocator, HugeRequestsAreRefusedWithoutOverflow) {
  JSHostAllocation a;
  void* live = a.take(8);
  ASSERT_NE(live, nullptr);
  // Adding the 16-byte header to the first two sizes wraps to 15 and 0, which would look small
  // enough to grant. The third sum does not wrap but is far past the cap.
  for (size_t size : {SIZE_MAX, SIZE_MAX - 15, SIZE_MAX - 16}) {
    EXPECT_EQ(a.take(size), nullptr);
    EXPECT_EQ(jsHostRealloc(&a.state, live, size), nullptr);
  }
  EXPECT_EQ(a.budget.allocationFailed, 1);
  // The live block keeps its 8 bytes and 16-byte header after the refused reallocations.
  a.expectCounts(1, 24);
  EXPECT_EQ(jsHostUsableSize(live), 8u);
  jsHostFree(&a.state, live);
}

TEST(JSHostAllocator, CountsMatchTheLiveBlocksAfterRandomOperations) {
  JSHostAllocation a;
  // A fixed seed repeats the same sequence in each run, so a failure can be reproduced.
  std::mt19937 random(151);
  std::vector<std::pair<void*, size_t>> live;
  size_t peak = 0;
  for (int i = 0; i < 10000; ++i) {
    const unsigned choice = random() % 3;
    const size_t size = random() % 4096;
    // An empty list forces an allocation, which also keeps the modulo by live.size() below from
    // dividing by zero.
    if (choice == 0 || live.empty()) {
      if (void* block = a.take(size)) live.emplace_back(block, size);
    } else {
      const size_t index = random() % live.size();
      if (choice == 1) {
        jsHostFree(&a.state, live[index].first);
        live.erase(live.begin() + static_cast<std::ptrdiff_t>(index));
      } else if (size == 0) {
        // Null here means the block was freed, not that the call failed, so its entry must go.
        // Size zero is handled apart because the next branch reads null as a refusal that leaves
        // the old block in place.
        EXPECT_EQ(jsHostRealloc(&a.state, live[index].first, 0), nullptr);
        live.erase(live.begin() + static_cast<std::ptrdiff_t>(index));
      } else if (void* block = jsHostRealloc(&a.state, live[index].first, size)) {
        live[index] = {block, size};
      }
    }
    // The expected total is recomputed from the list after every step, independently of the
    // allocator's counters. A reallocation that briefly counted both old and new blocks could push
    // peakBytes above this peak.
    size_t bytes = 0;
    for (const auto& [block, blockSize] : live) bytes += blockSize + jsHostBlockHeader;
    peak = std::max(peak, bytes);
  }
  size_t bytes = 0;
  for (const auto& [block, size] : live) {
    EXPECT_EQ(jsHostUsableSize(block), size);
    bytes += size + jsHostBlockHeader;
  }
  a.expectCounts(live.size(), bytes);
  EXPECT_EQ(a.budget.peakBytes, peak);
  EXPECT_EQ(a.budget.allocationFailed, 0);
  for (const auto& [block, size] : live) jsHostFree(&a.state, block);
  a.expectCounts(0, 0);
}

TEST(JSHostPromiseClass, ExactlyOneClassIdAnswersForAPromise) {
  JSRuntime* runtime = JS_NewRuntime();
  JSContext* context = JS_NewContext(runtime);
  JSValue resolvers[2];
  JSValue promise = JS_NewPromiseCapability(context, resolvers);
  std::vector<JSClassID> answering;
  for (JSClassID id = 1; id < 4096; ++id) {
    // JS_GetOpaque returns null unless the object's class matches the id, so trying each id from 1
    // to 4095 finds the promise's class without relying on the host's own answer.
    if (JS_GetOpaque(promise, id)) answering.push_back(id);
  }
  ASSERT_EQ(answering.size(), 1u);
  // The pinned engine's built-in promise class.
  EXPECT_EQ(answering.front(), 49u);
  // The host's function must name the same class that the search found.
  EXPECT_EQ(answering.front(), jsHostPromiseClassId());
  ::testing::Test::RecordProperty("promiseClassId", static_cast<int>(answering.front()));
  // The caller owns both resolving functions and the promise. Values are freed before their
  // context, and the context before its runtime.
  JS_FreeValue(context, resolvers[0]);
  JS_FreeValue(context, resolvers[1]);
  JS_FreeValue(context, promise);
  JS_FreeContext(context);
  JS_FreeRuntime(runtime);
}

}  // namespace
}  // namespace nv
