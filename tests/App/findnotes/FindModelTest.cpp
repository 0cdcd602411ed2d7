/*
 * Drives FindModel against an editor hosted by WrapperHost, with one MarkdownEditorProxy as the
 * link between them. The fixture hands the proxy to the wrapper before the editor is made, and
 * each test builds its own model on it. Results of find, stepping and replacing are read straight
 * after the call, while a changed query or a refresh leaves a search pending that needs the event
 * loop to run.
 */
#include <gtest/gtest.h>

#include "App/findnotes/FindModel.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WrapperHost.h"

namespace nv {
namespace {

class FindModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.wrapper.editorProxy = proxy;
    host.make();
    ASSERT_TRUE(host.show());
    testwait::run(50);
  }

  // Three lines hold abc and one holds xyz, which gives the counts of 3 and 1 expected below.
  test::WrapperHost host{QStringLiteral("abc one\nabc two\nxyz\nabc three\n")};
  std::shared_ptr<MarkdownEditorProxy> proxy = std::make_shared<MarkdownEditorProxy>();
};

TEST_F(FindModelTest, FindsThroughTheProxyAndSearchesOnceWhileTyping) {
  int searches = 0;
  FindModel model(*proxy, [&] {
    ++searches;
    return true;
  });
  EXPECT_FALSE(model.isVisible());
  EXPECT_EQ(model.result(), MarkdownEditorProxy::FindResult{});

  model.find(QStringLiteral("abc"), 0);
  EXPECT_TRUE(model.isVisible());
  EXPECT_EQ(model.result().count, 3);
  EXPECT_EQ(model.result().index, 0);
  model.next();
  EXPECT_EQ(model.result().index, 1);
  // Two steps back from index 1 go to 0 and then wrap to 2, the last of three matches.
  model.previous();
  model.previous();
  EXPECT_EQ(model.result().index, 2);

  // Typing drops the result and searches once, for the whole query.
  int resultChanges = 0;
  QObject::connect(&model, &platform::ObservableObject::didChange, [&](const QString& property) {
    if (property == QStringLiteral("result")) ++resultChanges;
  });
  model.setQuery(QStringLiteral("x"));
  model.setQuery(QStringLiteral("xy"));
  model.setQuery(QStringLiteral("xyz"));
  EXPECT_TRUE(model.needsSearch());
  EXPECT_EQ(model.result().count, 0);
  ASSERT_TRUE(testwait::until([&] { return !model.needsSearch(); }));
  // The extra wait gives a surplus search for x or xy time to show up as a further result change.
  testwait::run(150);
  EXPECT_EQ(model.result().count, 1);
  // The first setQuery empties the result, and the next two find it empty already, so they add no
  // change.
  EXPECT_EQ(resultChanges, 2);  // dropped, then the one search's result

  model.refresh();
  EXPECT_TRUE(model.isSearchPending());
  ASSERT_TRUE(testwait::until([&] { return !model.isSearchPending(); }));
  EXPECT_EQ(model.result().count, 1);

  model.endFind(true, false);
  EXPECT_FALSE(model.isVisible());
  EXPECT_EQ(model.result().count, 0);
  // Ending the find clears the result but keeps the query.
  EXPECT_EQ(model.query(), QStringLiteral("xyz"));
  EXPECT_GT(searches, 0);
}

TEST_F(FindModelTest, AnInactiveModelDropsItsPendingSearch) {
  FindModel model(*proxy, [] { return true; });
  model.show();
  model.setQuery(QStringLiteral("abc"));
  ASSERT_TRUE(model.isSearchPending());
  model.bind([] { return false; }, false);
  // Pending and due are separate states: binding as inactive cancels the scheduled search, yet
  // needsSearch stays true.
  EXPECT_FALSE(model.isSearchPending());
  testwait::run(200);
  EXPECT_EQ(model.result().count, 0);
  // Still due: binding active again runs it.
  EXPECT_TRUE(model.needsSearch());
  model.bind([] { return true; }, true);
  ASSERT_TRUE(testwait::until([&] { return model.result().count == 3; }));
}

TEST_F(FindModelTest, ReplacesOnlyOnAFreshResult) {
  FindModel model(*proxy, [] { return true; });
  model.show(true);
  EXPECT_TRUE(model.showsReplace());
  // Index 1 is the match in abc two, so that line alone changes and 3 - 1 = 2 matches remain.
  model.find(QStringLiteral("abc"), 1);
  EXPECT_EQ(model.result().index, 1);
  model.setReplacement(QStringLiteral("Q"));
  model.replace();
  EXPECT_EQ(model.result().count, 2);
  EXPECT_EQ(proxy->text(), QStringLiteral("abc one\nQ two\nxyz\nabc three\n"));

  // The text changed behind the result: search again instead of replacing.
  host.hostText = QStringLiteral("abc only\n");
  host.update();
  // The result still counts 2 matches from the old text. This call only searches again and finds
  // 1, and the second replaceAll, now on a fresh result, makes the change.
  model.replaceAll();
  EXPECT_EQ(proxy->text(), QStringLiteral("abc only\n"));
  EXPECT_EQ(model.result().count, 1);
  model.replaceAll();
  EXPECT_EQ(proxy->text(), QStringLiteral("Q only\n"));
  EXPECT_EQ(model.result().count, 0);
}

}  // namespace
}  // namespace nv
