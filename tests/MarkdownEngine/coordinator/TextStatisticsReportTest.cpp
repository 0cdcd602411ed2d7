// SPDX-License-Identifier: GPL-3.0-or-later
// Text statistics in a shown editor built through the wrapper: when they
// are counted, on which queue, what is counted, and what reaches the host.
#include <gtest/gtest.h>

#include <QTest>
#include <condition_variable>
#include <mutex>

#include "MarkdownEngine/commands/MarkdownTextStatistics.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/runtime/WorkQueue.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WrapperHost.h"

namespace nv {
namespace {

using platform::Range;

// Holds the statistics queue until released, so that a count can be kept
// from finishing.
class StatisticsQueueGate {
 public:
  // Occupies the queue with a task that blocks until open(), so counts queued after it have to
  // wait. The call itself returns at once.
  void close() {
    {
      // The flag drops before the task is queued; otherwise the task could still find it true and
      // pass straight through.
      std::lock_guard lock(mutex_);
      open_ = false;
    }
    textStatisticsQueue().async([this] {
      std::unique_lock lock(mutex_);
      // The predicate covers an open() that comes before the wait begins, as well as spurious
      // wakeups.
      opened_.wait(lock, [this] { return open_; });
    });
  }
  void open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }
  // The queued task uses this object's mutex and condition, so the destructor releases it and then
  // drains the queue before the members go away. This also covers a test that leaves early on a
  // failed ASSERT.
  ~StatisticsQueueGate() {
    open();
    textStatisticsQueue().sync([] {});
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = true;
};

class TextStatisticsReportTest : public ::testing::Test {
 protected:
  // Each test starts with exactly one report, that of the whole document, so reports[0] is the
  // baseline and the next one is reports[1].
  void SetUp() override {
    host.wrapper.onStatisticsChange = [this](const MarkdownTextStatistics& stats) { reports.push_back(stats); };
    host.make();
    ASSERT_TRUE(host.show());
    host.coordinator->restyleDocument({Range(0, host.view().string().size())}, std::nullopt);
    ASSERT_TRUE(testwait::until([&] { return reports.size() == 1; }));
  }
  void TearDown() override { scheduler().cancel(host.coordinator.get(), reportKey()); }

  static platform::Scheduler& scheduler() { return platform::Scheduler::instance(); }
  static QString reportKey() { return QStringLiteral("reportStatistics"); }
  // Empty when no report is scheduled under the key, which is different from a scheduled delay of
  // 0.0.
  std::optional<double> pendingDelay() const { return scheduler().pendingDelay(host.coordinator.get(), reportKey()); }
  // Waiting ends as soon as `count` is reached; the equality then fails if more reports than
  // expected have arrived.
  bool waitForReports(std::size_t count) {
    return testwait::until([&] { return reports.size() >= count; }) && reports.size() == count;
  }

  test::WrapperHost host{QStringLiteral("Some **bold** text")};
  std::vector<MarkdownTextStatistics> reports;
};

TEST_F(TextStatisticsReportTest, TheDocumentIsCountedWithoutItsMarkup) {
  // "Some bold text" has 3 words and 4 + 4 + 4 = 12 characters: neither spaces nor asterisks
  // count. The last field is true only for a selection.
  EXPECT_EQ(reports[0], (MarkdownTextStatistics{3, 12, 0, false}));
  // «**bold**» alone: one word of four characters.
  host.view().setSelectedRange(Range(5, 8));
  ASSERT_TRUE(waitForReports(2));
  EXPECT_EQ(reports[1], (MarkdownTextStatistics{1, 4, 0, true}));
}

TEST_F(TextStatisticsReportTest, AnUpdateCountsANewTextAfterAPauseAndAnotherDocumentAtOnce) {
  host.update();
  // Lets the report pending from this first update run off before the list is cleared, so that
  // later indexes start at 0.
  ASSERT_TRUE(testwait::until([&] { return !pendingDelay(); }));
  reports.clear();
  // The host's own new text for the same document.
  host.hostText = QStringLiteral("One two three four");
  host.update();
  EXPECT_EQ(pendingDelay(), std::optional<double>(0.3));
  ASSERT_TRUE(waitForReports(1));
  EXPECT_EQ(reports[0].words, 4);
  // Another document shown in the same editor.
  host.documents.insert(QStringLiteral("doc-2"), QStringLiteral("Just two"));
  host.showDocument(QStringLiteral("doc-2"));
  EXPECT_EQ(pendingDelay(), std::optional<double>(0.0));
  ASSERT_TRUE(waitForReports(2));
  EXPECT_EQ(reports[1].words, 2);
}

TEST_F(TextStatisticsReportTest, ABurstOfTypingIsCountedOnTheQueueOnceAfterTheLastKey) {
  host.view().setSelectedRange(Range(host.view().string().size(), 0));
  testwait::turn();
  StatisticsQueueGate gate;
  // Each key sets the delay to 0.3 again, and the 100 ms between keys is too short for it to run
  // out.
  for (const char* keys : {" a", "b", "c"}) {
    QTest::keyClicks(&host.view(), QString::fromLatin1(keys));
    EXPECT_EQ(pendingDelay(), std::optional<double>(0.3));
    testwait::run(100);
  }
  EXPECT_EQ(reports.size(), 1u) << "nothing while typing";
  gate.close();
  ASSERT_TRUE(testwait::until([&] { return !pendingDelay(); }));
  testwait::run(150);
  EXPECT_EQ(reports.size(), 1u) << "the count waits for the statistics queue";
  gate.open();
  ASSERT_TRUE(waitForReports(2));
  // "Some bold text abc": 4 words, 12 + 3 = 15 characters.
  EXPECT_EQ(reports[1], (MarkdownTextStatistics{4, 15, 0, false}));
}

TEST_F(TextStatisticsReportTest, SelectingReportsTheSelectionAndClearingItTheDocument) {
  host.view().setSelectedRange(Range(0, 4));
  EXPECT_EQ(pendingDelay(), std::optional<double>(0.12));
  ASSERT_TRUE(waitForReports(2));
  EXPECT_EQ(reports[1], (MarkdownTextStatistics{1, 4, 0, true}));
  host.view().setSelectedRange(Range(2, 0));
  EXPECT_EQ(pendingDelay(), std::optional<double>(0.12)) << "the last report was of a selection";
  ASSERT_TRUE(waitForReports(3));
  EXPECT_EQ(reports[2], reports[0]);
  // Moving the caret again asks for nothing.
  host.view().setSelectedRange(Range(3, 0));
  // The last report was already of the document, so a bare caret move schedules nothing.
  EXPECT_FALSE(pendingDelay());
}

TEST_F(TextStatisticsReportTest, StaleCountsAreDroppedAndRepeatsNotReported) {
  StatisticsQueueGate gate;
  gate.close();
  NativeTextViewCoordinator& coordinator = *host.coordinator;
  host.view().setSelectedRange(Range(0, 4));
  // Called directly to start a count without the selection delay; both counts queue up behind the
  // gate.
  coordinator.reportStatistics();
  host.view().setSelectedRange(Range(0, 18));
  coordinator.reportStatistics();
  // Drops the delayed report the selection changes scheduled, leaving only the two direct counts.
  scheduler().cancel(&coordinator, reportKey());
  gate.open();
  ASSERT_TRUE(waitForReports(2));
  testwait::run(100);
  ASSERT_EQ(reports.size(), 2u) << "the count of the first selection finished after a newer one started";
  // Range(0, 18) covers the whole source, so the numbers match the document's and only the
  // selection flag differs.
  EXPECT_EQ(reports[1], (MarkdownTextStatistics{3, 12, 0, true}));

  coordinator.reportStatistics();
  // Waits for the count itself to finish; the run after it gives a report time to reach the host.
  textStatisticsQueue().sync([] {});
  testwait::run(100);
  EXPECT_EQ(reports.size(), 2u) << "the same statistics again";
}

}  // namespace
}  // namespace nv
