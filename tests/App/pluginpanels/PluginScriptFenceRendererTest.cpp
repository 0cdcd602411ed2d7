// SPDX-License-Identifier: GPL-3.0-or-later
// The script fence renderer on a clock the test moves, with a render
// function whose every call waits for the answer the test gives: what is
// queued, when the plugin runs, which answers are kept, and what a reset or
// a full table does.
#include <gtest/gtest.h>

#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "App/pluginpanels/PluginScriptFenceRenderer.h"
#include "Platform/async/ManualClock.h"
#include "Platform/async/OneShot.h"
#include "tests/support/EventLoopWait.h"

namespace nv::scriptfencerenderertest {
namespace {

using Renderer = PluginScriptFenceRenderer;
using Kind = Renderer::Result::Kind;

// One call of the render function, with its arguments and the answer it waits for. It is shared
// between the rig's list and the waiting coroutine, so it stays alive as long as either needs it.
struct Call {
  QString pluginID;
  QUuid generation;
  QString language;
  QString source;
  async::OneShot<std::optional<QString>> answer;
};

// The pointer is taken by value so that the coroutine's frame owns a share of the call while it
// waits. The local answer is a copy and has to share its state with the one in the call, because
// that is the one the test resumes.
async::Task<std::optional<QString>> awaitAnswer(std::shared_ptr<Call> call) {
  const async::OneShot<std::optional<QString>> answer = call->answer;
  co_return co_await answer;
}

// The renderer is declared last because its function captures the rig and it holds the clock's
// address. Members are destroyed in reverse order, so it goes before everything it refers to.
struct Rig {
  async::ManualClock clock{50};
  std::vector<std::shared_ptr<Call>> calls;
  // onReady calls by source.
  QStringList ready;
  PluginEditorContributions::Fence fence{"com.example.calc", QUuid::createUuid(),
                                         PluginContributions::Block::Renderer::script};
  std::unique_ptr<Renderer> renderer = std::make_unique<Renderer>(
      [this](QString pluginID, QUuid generation, QString language, QString source) {
        auto call = std::make_shared<Call>(Call{pluginID, generation, language, source, {}});
        // The call is recorded before the task is returned, so a test can see that the plugin was
        // run even while no answer has been given.
        calls.push_back(call);
        return awaitAnswer(call);
      },
      &clock);

  std::optional<QString> ask(const QString& source, std::optional<QUuid> generation = std::nullopt) {
    // The fence is copied, so a generation passed for one request doesn't stay for the next.
    PluginEditorContributions::Fence asked = fence;
    if (generation) asked.generation = *generation;
    // The text is what the renderer knows at the moment of asking; nullopt covers pending,
    // unavailable and unrecorded alike, and state() tells these apart.
    std::optional<QString> text = renderer->result(asked, "norvel-calc", source, [this, source] { ready << source; });
    settle();  // a new task has started and sleeps
    return text;
  }
  std::optional<Renderer::Result> state(const QString& source) const {
    // A block's key is generation, language and UTF-8 source. This looks under the rig's own
    // generation only, so results for another generation don't show up here.
    return renderer->resultFor({fence.generation, "norvel-calc", source.toUtf8()});
  }
  // Runs the real event loop briefly while the manual clock stands still, so that tasks made ready
  // can go on to their next wait.
  static void settle() { testwait::run(15); }
  // Past the pause before the next job.
  void pause() {
    // Moving the clock only makes the sleeping task due; it runs while the loop settles.
    clock.advance(Renderer::pause);
    settle();
  }
  void answer(std::size_t call, std::optional<QString> text) {
    // An index past the last call throws from at(), so a render that never started fails the test
    // there.
    calls.at(call)->answer.resume(std::move(text));
    settle();
  }
  // The next job runs and gets `text`.
  void renderNext(std::optional<QString> text) {
    // This needs a job that is waiting and no render in progress: the pause must add a new call,
    // since the last one in the list gets the answer.
    pause();
    answer(calls.size() - 1, std::move(text));
  }
};

QString lines(int count, const QString& between = "\n") {
  QStringList list;
  for (int i = 0; i < count; ++i) list << "line " + QString::number(i);
  return list.join(between);
}

struct RendererCase {
  const char* name;
  std::function<void(Rig&)> script;
};

TEST(PluginScriptFenceRenderer, QueuesRendersAndKeepsUsableAnswers) {
  const RendererCase cases[] = {
      {"a block renders after the pause, then answers from the table",
       [](Rig& rig) {
         EXPECT_FALSE(rig.ask("1+1"));
         EXPECT_EQ(rig.state("1+1"), (Renderer::Result{Kind::pending, {}}));
         // The renderer already counts as rendering while the job still waits for its pause and
         // the plugin hasn't been called.
         EXPECT_TRUE(rig.renderer->isRendering());
         const double asked = rig.clock.now();
         // The clock is set from the time of the request, just short of the pause first and then
         // exactly on it, so both sides of the limit are checked.
         rig.clock.setNow(asked + 0.19);
         Rig::settle();
         EXPECT_TRUE(rig.calls.empty()) << "not before the pause";
         rig.clock.setNow(asked + Renderer::pause);
         Rig::settle();
         ASSERT_EQ(rig.calls.size(), 1u);
         EXPECT_EQ(rig.calls[0]->pluginID, "com.example.calc");
         EXPECT_EQ(rig.calls[0]->generation, rig.fence.generation);
         EXPECT_EQ(rig.calls[0]->language, "norvel-calc");
         EXPECT_EQ(rig.calls[0]->source, "1+1");
         rig.answer(0, "2");
         EXPECT_EQ(rig.ready, QStringList{"1+1"});
         EXPECT_EQ(rig.ask("1+1"), "2");
         EXPECT_FALSE(rig.renderer->isRendering());
         // A further pause must find nothing to do: the answered block is neither rendered nor
         // announced again.
         rig.pause();
         EXPECT_EQ(rig.calls.size(), 1u);
         EXPECT_EQ(rig.ready.size(), 1);
       }},
      {"4096 UTF-8 bytes are queued, 4097 never recorded",
       [](Rig& rig) {
         // Each letter takes two UTF-8 bytes, so 2048 of them make exactly 4096, and the added "a"
         // makes 4097. A limit on characters would let both through.
         const QString full(2048, QChar(u'é'));
         EXPECT_FALSE(rig.ask(full + "a"));
         // The refused block leaves no entry at all, not even an unavailable one.
         EXPECT_EQ(rig.renderer->resultCount(), 0);
         EXPECT_FALSE(rig.ask(full));
         EXPECT_EQ(rig.renderer->waitingCount(), 1);
         rig.renderNext("long");
         EXPECT_EQ(rig.calls.at(0)->source, full);
         EXPECT_EQ(rig.ask(full), "long");
       }},
      {"two requests for a pending block make one job",
       [](Rig& rig) {
         rig.ask("x");
         rig.ask("x");
         // The second request finds the block pending and adds no job.
         EXPECT_EQ(rig.renderer->waitingCount(), 1);
         rig.pause();
         rig.pause();
         EXPECT_EQ(rig.calls.size(), 1u);
       }},
      {"empty, 17 lines, 4097 bytes, no answer: unavailable, no onReady, never again",
       [](Rig& rig) {
         const QString sources[] = {"a", "b", "c", "d"};
         // Each answer breaks one rule: the 17 short lines are well under the byte limit, and the
         // 4097 letters are a single line. They pair with the sources by position, as jobs run
         // oldest first.
         const std::optional<QString> answers[] = {"", lines(17), QString(4097, u'x'), std::nullopt};
         for (const QString& source : sources) rig.ask(source);
         for (const auto& answer : answers) rig.renderNext(answer);
         for (const QString& source : sources) {
           EXPECT_EQ(rig.state(source), (Renderer::Result{Kind::unavailable, {}})) << source.toStdString();
           // Asking again must not start a new try; the count of four calls below confirms it.
           EXPECT_FALSE(rig.ask(source));
         }
         rig.pause();
         EXPECT_EQ(rig.calls.size(), 4u);
         EXPECT_TRUE(rig.ready.isEmpty());
       }},
      {"16 lines with blank lines between are kept unchanged",
       [](Rig& rig) {
         // The separator holds three breaks, CR LF, LF and U+2028, so each of the 15 gaps has two
         // blank lines. That makes 46 lines in all, and the text passes only because the 30 blank
         // ones don't count towards the limit.
         const QString spaced = lines(16, "\r\n\n\u2028");
         rig.ask("s");
         rig.renderNext(spaced);
         EXPECT_EQ(rig.ask("s"), spaced);
       }},
      {"a ninth new block while eight wait is not recorded, and is queued later",
       [](Rig& rig) {
         for (int i = 0; i < 8; ++i) rig.ask(QString::number(i));
         EXPECT_FALSE(rig.ask("ninth"));
         EXPECT_FALSE(rig.state("ninth"));
         EXPECT_EQ(rig.renderer->waitingCount(), 8);
         // The pause moves the oldest job from waiting to running and leaves seven, so the ninth
         // block now fits and brings the count back to eight.
         rig.pause();
         ASSERT_EQ(rig.calls.size(), 1u);
         EXPECT_EQ(rig.calls[0]->source, "0") << "oldest first";
         rig.ask("ninth");
         EXPECT_EQ(rig.state("ninth"), (Renderer::Result{Kind::pending, {}}));
         EXPECT_EQ(rig.renderer->waitingCount(), 8);
       }},
      {"after 48 blocks nothing new until a reset",
       [](Rig& rig) {
         for (int i = 0; i < 48; ++i) {
           rig.ask(QString::number(i));
           // Each block is answered before the next is asked, so the queue is empty at the end and
           // it is the full table that turns "new" away.
           rig.renderNext("r");
         }
         EXPECT_EQ(rig.renderer->resultCount(), 48);
         EXPECT_FALSE(rig.ask("new"));
         EXPECT_FALSE(rig.state("new"));
         rig.renderer->reset();
         EXPECT_EQ(rig.renderer->resultCount(), 0);
         rig.ask("new");
         rig.renderNext("fresh");
         EXPECT_EQ(rig.ask("new"), "fresh");
       }},
      {"a reset during a render drops its answer and leaves the newer task alone",
       [](Rig& rig) {
         rig.ask("old");
         rig.ask("dropped");
         // This starts "old" and leaves "dropped" waiting, so the reset meets one job of each
         // sort.
         rig.pause();
         ASSERT_EQ(rig.calls.size(), 1u);
         rig.renderer->reset();
         // The reset takes effect at once, even though the first call hasn't been answered yet.
         EXPECT_FALSE(rig.renderer->isRendering());
         rig.ask("new");
         EXPECT_TRUE(rig.renderer->isRendering());
         // The answer reaches a render from before the reset: it must not be recorded, announced
         // or allowed to end the state of the task that now serves "new".
         rig.answer(0, "late");
         EXPECT_FALSE(rig.state("old"));
         EXPECT_TRUE(rig.ready.isEmpty());
         EXPECT_TRUE(rig.renderer->isRendering()) << "the old task ended without clearing the new one";
         rig.renderNext("now");
         ASSERT_EQ(rig.calls.size(), 2u);
         EXPECT_EQ(rig.calls[1]->source, "new");
         EXPECT_EQ(rig.ready, QStringList{"new"});
         rig.pause();
         EXPECT_EQ(rig.calls.size(), 2u) << "the dropped job never runs";
       }},
      {"the same source under a new generation renders again",
       [](Rig& rig) {
         rig.ask("same");
         rig.renderNext("one");
         const QUuid reinstalled = QUuid::createUuid();
         // The generation is part of the key, so the answer kept for "same" doesn't serve the new
         // one.
         EXPECT_FALSE(rig.ask("same", reinstalled));
         rig.renderNext("two");
         ASSERT_EQ(rig.calls.size(), 2u);
         EXPECT_EQ(rig.calls[1]->generation, reinstalled);
         EXPECT_EQ(rig.ask("same", reinstalled), "two");
         // Both entries stay in the table side by side; the second render didn't replace the
         // first.
         EXPECT_EQ(rig.ask("same"), "one");
       }},
      {"a dropped renderer runs nothing more",
       [](Rig& rig) {
         rig.ask("a");
         // This resets the owning pointer and so destroys the renderer while its task still
         // sleeps, unlike renderer->reset(), which clears a renderer that lives on.
         rig.renderer.reset();
         rig.pause();
         EXPECT_TRUE(rig.calls.empty());
       }},
  };
  for (const RendererCase& test : cases) {
    SCOPED_TRACE(test.name);
    // Every case gets its own rig, so no table, queue or clock carries over.
    Rig rig;
    test.script(rig);
    // Every render still awaited ends, so no task outlives its rig.
    for (const auto& call : rig.calls) call->answer.tryResume(std::nullopt);
    // The renderer goes first and the loop then runs once more, so tasks that are finishing do so
    // while the rig's clock and lists still exist.
    rig.renderer.reset();
    Rig::settle();
  }
}

}  // namespace
}  // namespace nv::scriptfencerenderertest
