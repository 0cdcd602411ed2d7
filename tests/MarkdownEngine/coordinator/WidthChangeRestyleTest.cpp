// SPDX-License-Identifier: GPL-3.0-or-later
// Width-change restyles: only tables and images standing alone in their
// paragraphs are restyled, what deferred styling still owns is left to it,
// and replaced parses are freed on their own queue.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>

#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/coordinator/ParsedDocument.h"
#include "MarkdownEngine/styling/LayoutBridge.h"
#include "MarkdownEngine/styling/MarkdownStyler.h"
#include "MarkdownEngine/tables/TableStyling.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/runtime/WorkQueue.h"
#include "Platform/text/TextUtil.h"
#include "tests/support/CoordinatorFixture.h"

namespace nv {
namespace {

using platform::Range;

const QString& widthChangeWideTable() {
  static const QString text = QStringLiteral(
      "| Incomprehensibilities | Counterrevolutionaries | Uncharacteristically | Internationalisation |"
      " Disproportionately |\n|---|---|---|---|---|\n| 1 | 2 | 3 | 4 | 5 |\n");
  return text;
}

// A stand-alone wide table, a table inside a quote (text before it in its
// paragraph), a second stand-alone table, a stand-alone image and an image
// with text beside it.
struct WidthChangeDocument {
  QString text;
  qsizetype wide = 0, quoted = 0, narrow = 0, image = 0, sharedImage = 0;
  WidthChangeDocument() {
    const auto add = [&](const QString& part) {
      const qsizetype at = text.size();
      text += part;
      return at;
    };
    wide = add(widthChangeWideTable());
    add("\nText between.\n\n> ");
    quoted = add("| x | y |\n> |---|---|\n> | 1 | 2 |\n");
    add("\n");
    narrow = add("| a | b |\n|---|---|\n| 1 | 2 |\n");
    add("\n");
    image = add("![one](missing-one.png)\n");
    add("\n");
    sharedImage = add("Before ![two](missing-two.png)\n");
  }
};

class WidthChangeRestyleTest : public test::CoordinatorViewTest {
 protected:
  void SetUp() override {
    MarkdownStyler::installTableStyling();
    view.setString(document.text);
    view.resize(700, 600);
    CoordinatorViewTest::SetUp();
    coordinator.layoutBridge = std::make_shared<LayoutBridge>(&view.layoutManager());
  }
  Range paragraphAt(qsizetype at) const { return platform::textutil::paragraphRange(document.text, Range(at, 0)); }
  // The table paragraph starting at `at` (tables span several lines).
  Range tableParagraph(qsizetype at, qsizetype length) const {
    return platform::textutil::paragraphRange(document.text, Range(at, length));
  }

  WidthChangeDocument document;
};

TEST(StandAloneParagraphTest, OnlyWhitespaceMayShareTheParagraph) {
  struct Case {
    QString text;
    Range token;
    bool standsAlone;
  };
  const QString high(QChar(0xD83D));
  const std::vector<Case> cases = {
      {QStringLiteral("| a |\n"), Range(0, 5), true},         {QStringLiteral(" \t| a |  \n"), Range(2, 5), true},
      {QStringLiteral("> | a |\n"), Range(2, 5), false},      {QStringLiteral("| a | x\n"), Range(0, 5), false},
      {high + QStringLiteral("| a |\n"), Range(1, 5), false},  // a surrogate is not whitespace
      {QStringLiteral("| a |"), Range(0, 6), false},           // beyond the text
  };
  for (const Case& c : cases) {
    const std::optional<Range> paragraph = NativeTextViewCoordinator::standAloneParagraph(c.text, c.token);
    EXPECT_EQ(paragraph.has_value(), c.standsAlone) << c.text.toStdString();
    if (paragraph) {
      EXPECT_EQ(*paragraph, Range(0, c.text.size())) << c.text.toStdString();
    }
  }
}

TEST_F(WidthChangeRestyleTest, TablesRestyleOnlyStandAloneParagraphsNotWhollyDeferred) {
  const Range wide = tableParagraph(document.wide, widthChangeWideTable().size() - 1);
  const Range narrow = tableParagraph(document.narrow, 27);
  // Part of the wide table and all of the narrow one wait for deferred
  // styling, and so does the quoted table.
  const Range wideTail = Range::fromBounds(wide.end() - 10, wide.end());
  const Range quoted(document.quoted, 10);
  coordinator.deferredStyle.ranges = {wideTail, quoted, narrow};

  const QList<Range> anchors = coordinator.restyleTablesForWidthChange(view);
  EXPECT_EQ(anchors, QList<Range>{Range(document.wide, 1)});
  // The partly deferred table was styled and left the queue; the wholly
  // deferred one and the table sharing its paragraph stay queued.
  EXPECT_EQ(coordinator.deferredStyle.ranges, (QList<Range>{quoted, narrow}));
  ASSERT_TRUE(coordinator.tableParagraphMemo.has_value());
  EXPECT_EQ(coordinator.tableParagraphMemo->ranges, (QList<Range>{wide, narrow}));
}

TEST_F(WidthChangeRestyleTest, ImagesAreLeftToDeferredStylingOnAnyOverlap) {
  const Range image = paragraphAt(document.image);
  const Range shared = paragraphAt(document.sharedImage);
  coordinator.deferredStyle.ranges = {Range(image.end() - 1, 1), shared};
  EXPECT_TRUE(coordinator.restyleImageParagraphsForWidthChange(view));
  EXPECT_EQ(coordinator.deferredStyle.ranges, (QList<Range>{Range(image.end() - 1, 1), shared}));

  coordinator.deferredStyle.ranges = {shared};
  const int before = writes;
  EXPECT_TRUE(coordinator.restyleImageParagraphsForWidthChange(view));
  EXPECT_GT(writes, before);  // the image paragraph was written with every pass
  EXPECT_EQ(coordinator.deferredStyle.ranges, QList<Range>{shared});
}

TEST_F(WidthChangeRestyleTest, GuardsHoldBackTheImageRestyleButNotTheTables) {
  const QList<Range> deferred = {Range(document.wide, 5)};

  // An input method composing: the images wait, the tables still follow the width.
  view.setSelectedRange(Range(document.image, 0));
  view.setMarkedText(platform::AttributedString(QStringLiteral("ka")), Range(2, 0), Range(document.image, 0));
  ASSERT_TRUE(view.hasMarkedText());
  coordinator.deferredStyle.ranges = deferred;
  EXPECT_FALSE(coordinator.restyleImageParagraphsForWidthChange(view));
  EXPECT_EQ(coordinator.deferredStyle.ranges, deferred);
  EXPECT_FALSE(coordinator.restyleTablesForWidthChange(view).isEmpty());
  EXPECT_TRUE(coordinator.deferredStyle.ranges.isEmpty());
  view.unmarkText();

  coordinator.setRebuildingDocument(true);
  EXPECT_FALSE(coordinator.restyleImageParagraphsForWidthChange(view));
  coordinator.setRebuildingDocument(false);

  // Raw source mode restyles nothing at all.
  MarkdownEditorConfiguration raw = MarkdownEditorConfiguration::defaults();
  raw.rawSourceMode = true;
  coordinator.setConfiguration(raw);
  coordinator.deferredStyle.ranges = deferred;
  const int before = writes;
  EXPECT_TRUE(coordinator.restyleTablesForWidthChange(view).isEmpty());
  EXPECT_FALSE(coordinator.restyleImageParagraphsForWidthChange(view));
  EXPECT_EQ(writes, before);
  EXPECT_EQ(coordinator.deferredStyle.ranges, deferred);
}

TEST(RetiredParseTest, AReplacedParseIsFreedOnTheRetiredParseQueue) {
  std::atomic<QThread*> freedOn = nullptr;
  auto parsed = std::shared_ptr<const NativeTextViewCoordinator::ParsedDocument>(
      new NativeTextViewCoordinator::ParsedDocument, [&freedOn](const NativeTextViewCoordinator::ParsedDocument* p) {
        freedOn = QThread::currentThread();
        delete p;
      });
  QString host;
  bool active = false;
  NativeTextViewCoordinator coordinator{
      Binding<QString>::to(host), QStringLiteral("Body"), 14, Binding<bool>::to(active), nullptr, nullptr};
  coordinator.retireParse(std::move(parsed));
  NativeTextViewCoordinator::retiredParseQueue().sync([] {});
  ASSERT_NE(freedOn.load(), nullptr);
  EXPECT_NE(freedOn.load(), QThread::currentThread());
  EXPECT_EQ(NativeTextViewCoordinator::retiredParseQueue().label(), QStringLiteral("MarkdownEngine.retiredParses"));
}

TEST(RetiredParseTest, ParsesWhoseListsWereTakenOverGoTogetherLater) {
  std::atomic<int> freed = 0;
  std::atomic<bool> onMain = false;
  const auto make = [&] {
    return std::shared_ptr<const NativeTextViewCoordinator::ParsedDocument>(
        new NativeTextViewCoordinator::ParsedDocument, [&](const NativeTextViewCoordinator::ParsedDocument* p) {
          if (QThread::currentThread() == QCoreApplication::instance()->thread()) onMain = true;
          ++freed;
          delete p;
        });
  };
  QString host;
  bool active = false;
  NativeTextViewCoordinator coordinator{
      Binding<QString>::to(host), QStringLiteral("Body"), 14, Binding<bool>::to(active), nullptr, nullptr};
  coordinator.retireParse(make(), true);
  coordinator.retireParse(make(), true);
  NativeTextViewCoordinator::retiredParseQueue().sync([] {});
  EXPECT_EQ(freed.load(), 0);
  // A parse that kept its lists goes at once, and takes those waiting with it.
  coordinator.retireParse(make());
  NativeTextViewCoordinator::retiredParseQueue().sync([] {});
  EXPECT_EQ(freed.load(), 3);
  // Those left waiting go a moment later.
  coordinator.retireParse(make(), true);
  QElapsedTimer clock;
  clock.start();
  while (freed.load() < 4 && clock.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    NativeTextViewCoordinator::retiredParseQueue().sync([] {});
  }
  EXPECT_EQ(freed.load(), 4);
  EXPECT_FALSE(onMain.load());
}

}  // namespace
}  // namespace nv
