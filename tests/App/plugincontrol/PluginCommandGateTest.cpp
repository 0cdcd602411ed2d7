// SPDX-License-Identifier: GPL-3.0-or-later
// The command gate on a clock the test moves: user commands never wait,
// renders wait for the gate, for each other, for automations and for the
// 0.2 s hold-off after every end, and a cancelled render wait ends at once.
#include <gtest/gtest.h>

#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

#include "App/plugincontrol/PluginCommandGate.h"
#include "Platform/async/ManualClock.h"
#include "Platform/async/SpawnedTask.h"
#include "tests/support/EventLoopWait.h"

namespace nv {
namespace {

// One render request as the test sees it. `acquired` stays empty while acquireRender() is pending,
// then turns true when the slot is taken or false when the wait was cancelled, so checks for
// "still waiting" test the optional itself and not its value. The id is what a case passes to
// end() to give the slot back.
struct Render {
  QUuid id = QUuid::createUuid();
  std::optional<bool> acquired;
  double acquiredAt = -1;
  int cancelCalls = 0;
  async::TaskHandle<void> task;
};

// A gate on a manual clock that starts at 100, with the automation check and the command notice
// wired to plain fields. The gate takes the clock and callbacks that read those fields, so it is
// declared last: it is built after them and destroyed before them.
struct GateRig {
  async::ManualClock clock{100};
  bool automationRunning = false;
  int userCommandsBegun = 0;
  PluginCommandGate gate{clock, {[this] { return automationRunning; }, [this] { ++userCommandsBegun; }}};

  // Every posted turn has run.
  static void settle() { testwait::run(15); }
  // Moves by a relative step. Cases that check the edge of the hold-off use at() instead, so the
  // clock stands on the computed instant and not on a sum of steps.
  void advance(double seconds) {
    clock.advance(seconds);
    settle();
  }
  // Exactly `instant`, however it was reached.
  void at(double instant) {
    clock.setNow(instant);
    settle();
  }
  // Starts a render and returns once it has either got the slot or begun to wait. The lambda
  // captures nothing: a coroutine keeps its parameters in its frame, while captures would die with
  // the temporary lambda. The rig goes in as a bare pointer, so it has to outlive the task.
  std::shared_ptr<Render> render() {
    auto render = std::make_shared<Render>();
    render->task = async::spawnOnMain([](GateRig* rig, std::shared_ptr<Render> render) -> async::Task<void> {
      const bool acquired = co_await rig->gate.acquireRender(render->id, [render] { ++render->cancelCalls; });
      render->acquired = acquired;
      render->acquiredAt = rig->clock.now();
    }(this, render));
    settle();
    return render;
  }
};

struct GateCase {
  const char* name;
  std::function<void(GateRig&)> script;
};

TEST(PluginCommandGateTest, CommandsRendersAndTheHoldOff) {
  const QUuid command = QUuid::createUuid();
  const QUuid other = QUuid::createUuid();
  const GateCase cases[] = {
      {"begin twice keeps the first owner; ending the second id does nothing",
       [&](GateRig& rig) {
         EXPECT_TRUE(rig.gate.begin(command));
         EXPECT_FALSE(rig.gate.begin(other));
         // The owner is refused as well: begin() is not re-entrant, and a refused begin does not
         // count as a user command begun.
         EXPECT_FALSE(rig.gate.begin(command));
         EXPECT_EQ(rig.gate.owner(), command);
         EXPECT_EQ(rig.userCommandsBegun, 1);
         const double before = rig.gate.renderAfter();
         // The clock moves to 101 so that a hold-off wrongly started by end(other) would show up
         // as a changed renderAfter(). The real end at 101 then gives 101 + 0.2 = 101.2.
         rig.advance(1);
         rig.gate.end(other);
         EXPECT_TRUE(rig.gate.isHeld());
         EXPECT_EQ(rig.gate.renderAfter(), before);
         rig.gate.end(command);
         EXPECT_FALSE(rig.gate.isHeld());
         EXPECT_DOUBLE_EQ(rig.gate.renderAfter(), 101.2);
       }},
      {"a render asking 0.1 s after an end starts 0.2 s after that end",
       [&](GateRig& rig) {
         ASSERT_TRUE(rig.gate.begin(command));
         rig.gate.end(command);
         // The hold-off counts from the end, not from the request. With the end at 100 and the
         // request at 100.1, the render still waits at 100.19 and starts at 100.2, not at 100.3.
         const double ended = rig.clock.now();
         rig.at(ended + 0.1);
         const auto render = rig.render();
         rig.at(ended + 0.19);
         EXPECT_FALSE(render->acquired);
         rig.at(ended + PluginCommandGate::renderHoldOff);
         EXPECT_EQ(render->acquired, true);
         EXPECT_DOUBLE_EQ(render->acquiredAt, 100.2);
         EXPECT_TRUE(rig.gate.isRendering());
       }},
      {"a render waiting on a command is woken by its end and sleeps out the hold-off",
       [&](GateRig& rig) {
         ASSERT_TRUE(rig.gate.begin(command));
         const auto render = rig.render();
         rig.advance(5);
         EXPECT_FALSE(render->acquired);
         EXPECT_EQ(rig.gate.renderWaiterCount(), 1u);
         // Ending the command at 105 only swaps one wait for another: the render is still pending
         // after the posted turns and gets the slot at 105.2.
         rig.gate.end(command);
         const double ended = rig.clock.now();
         rig.settle();
         EXPECT_FALSE(render->acquired);
         rig.at(ended + PluginCommandGate::renderHoldOff);
         EXPECT_EQ(render->acquired, true);
         EXPECT_DOUBLE_EQ(render->acquiredAt, 105.2);
       }},
      {"of two waiting renders one takes the slot, the other waits for its end and 0.2 s",
       [&](GateRig& rig) {
         ASSERT_TRUE(rig.gate.begin(command));
         const auto first = rig.render();
         const auto second = rig.render();
         rig.gate.end(command);
         rig.at(rig.clock.now() + PluginCommandGate::renderHoldOff);
         // Exactly one of the two has an answer by now. Which one is left open, so the rest of the
         // case works with winner and waiting.
         ASSERT_NE(bool(first->acquired), bool(second->acquired));
         const auto& winner = first->acquired ? first : second;
         const auto& waiting = first->acquired ? second : first;
         // Three seconds are far past the hold-off, so only the taken slot can still keep the
         // second render back. The winner's end at 103.2 starts a new hold-off, which runs out at
         // 103.4.
         rig.advance(3);
         EXPECT_FALSE(waiting->acquired);
         rig.gate.end(winner->id);
         const double ended = rig.clock.now();
         rig.at(ended + 0.1);
         EXPECT_FALSE(waiting->acquired);
         rig.at(ended + PluginCommandGate::renderHoldOff);
         EXPECT_EQ(waiting->acquired, true);
         EXPECT_DOUBLE_EQ(waiting->acquiredAt, ended + PluginCommandGate::renderHoldOff);
       }},
      {"a command beginning during a render cancels it once; no render starts while it holds",
       [&](GateRig& rig) {
         const auto render = rig.render();
         ASSERT_EQ(render->acquired, true);
         // The command gets the gate while the render still has the slot. Its cancel callback is
         // only a request: isRendering() stays true until the render's own id is ended.
         EXPECT_TRUE(rig.gate.begin(command));
         EXPECT_EQ(render->cancelCalls, 1);
         EXPECT_TRUE(rig.gate.isRendering());
         const auto next = rig.render();
         rig.gate.end(render->id);
         EXPECT_FALSE(rig.gate.isRendering());
         // The render's own hold-off is over after this second, so the next render is now held
         // back by the command alone.
         rig.advance(1);
         EXPECT_FALSE(next->acquired);
         EXPECT_EQ(render->cancelCalls, 1);
         rig.gate.end(command);
         rig.at(rig.clock.now() + PluginCommandGate::renderHoldOff);
         EXPECT_EQ(next->acquired, true);
       }},
      {"renders wait while an automation runs and start after resumeRenderWaiters",
       [&](GateRig& rig) {
         rig.automationRunning = true;
         EXPECT_FALSE(rig.gate.canRender());
         const auto render = rig.render();
         rig.advance(1);
         // Clearing the flag wakes nobody, however far the clock moves. The gate looks again when
         // resumeRenderWaiters() is called, and since no end came before, the render then starts
         // without a hold-off.
         rig.automationRunning = false;
         rig.advance(1);
         EXPECT_FALSE(render->acquired);
         rig.gate.resumeRenderWaiters();
         rig.settle();
         EXPECT_EQ(render->acquired, true);
       }},
      {"a cancelled render waiting for the gate returns false and leaves the slot",
       [&](GateRig& rig) {
         ASSERT_TRUE(rig.gate.begin(command));
         const auto render = rig.render();
         render->task.cancel();
         rig.settle();
         EXPECT_EQ(render->acquired, false);
         EXPECT_EQ(rig.gate.renderWaiterCount(), 0u);
         EXPECT_FALSE(rig.gate.isRendering());
       }},
      {"a cancelled render sleeping out the hold-off returns false at once",
       [&](GateRig& rig) {
         ASSERT_TRUE(rig.gate.begin(command));
         rig.gate.end(command);
         const auto render = rig.render();
         render->task.cancel();
         rig.settle();
         EXPECT_EQ(render->acquired, false);
         // The hold-off would last until 100.2 and the clock has not left 100, so the cancellation
         // itself must have ended the sleep.
         EXPECT_DOUBLE_EQ(rig.clock.now(), 100);
         EXPECT_FALSE(rig.gate.isRendering());
       }},
  };
  for (const GateCase& gateCase : cases) {
    SCOPED_TRACE(gateCase.name);
    GateRig rig;
    gateCase.script(rig);
    // Lets turns that are still posted run while the rig is alive, since the render tasks point to
    // it.
    GateRig::settle();
  }
}

}  // namespace
}  // namespace nv
