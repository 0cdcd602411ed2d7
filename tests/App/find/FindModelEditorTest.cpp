// SPDX-License-Identifier: GPL-3.0-or-later
// The find model over a real editor built through the embeddable view:
// typing, stepping, replacing, an edit racing the editor's recount, and
// closing.
#include <gtest/gtest.h>

#include <QLayout>
#include <QLineEdit>
#include <QTest>
#include <memory>

#include "App/find/FindModel.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WrapperHost.h"

namespace nv {
namespace {

// The editor's proxy, with the queries it was asked to search.
class SearchCountingProxy : public MarkdownEditorProxy {
 public:
  // Logs the query and then lets the real proxy search, so counts and indexes come from the editor
  // while `searched` shows how often the model asked.
  FindResult find(const QString& query, std::optional<int> current) override {
    searched.append(query);
    return MarkdownEditorProxy::find(query, current);
  }
  QStringList searched;
};

QString twelveCats() {
  QString text;
  for (int i = 1; i <= 12; ++i) text += QStringLiteral("Line %1: the cat sat.\n").arg(i);
  return text;
}

class FindModelEditorTest : public ::testing::Test {
 protected:
  // The counting proxy has to be in the wrapper before make() builds the editor. The wait for the
  // first formatting comes before bind(), so the tests start from a settled editor.
  void SetUp() override {
    host.wrapper.editorProxy = proxy;
    host.make();
    host.update();
    // A second focusable widget, so that a test can take the focus away from the editor and see it
    // come back.
    other = new QLineEdit(&host.window);
    host.window.layout()->addWidget(other);
    ASSERT_TRUE(host.showActive());
    ASSERT_TRUE(testwait::until([&] { return host.coordinator->didInitialFormatting; }));
    model.bind([] { return true; }, true);
  }
  // The text of the editor's selection.
  QString selected() const {
    const platform::Range range = host.view().selectedRange();
    return proxy->text().value_or(QString()).mid(range.location, range.length);
  }

  test::WrapperHost host{twelveCats()};
  std::shared_ptr<SearchCountingProxy> proxy = std::make_shared<SearchCountingProxy>();
  // Holds on to the proxy made just above it, so it is declared after the proxy and destroyed
  // before it.
  FindModel model{*proxy, [] { return true; }};
  QLineEdit* other = nullptr;
};

TEST_F(FindModelEditorTest, TypingSteppingReplacingAndClosing) {
  // The caret at the start of line 5.
  const QString text = *proxy->text();
  host.view().setSelectedRange(platform::Range(text.indexOf(QStringLiteral("Line 5")), 0));

  model.show(false);
  model.setQuery(QStringLiteral("c"));
  model.setQuery(QStringLiteral("ca"));
  model.setQuery(QStringLiteral("cat"));
  EXPECT_TRUE(model.needsSearch());
  ASSERT_TRUE(testwait::until([&] { return !model.needsSearch(); }));
  // Three queries typed in a row reach the editor as one search, for the last of them.
  EXPECT_EQ(proxy->searched, QStringList{QStringLiteral("cat")});
  EXPECT_EQ(model.count(), 12);
  EXPECT_EQ(model.index(), 4);

  for (int i = 0; i < 12; ++i) model.findNext();
  EXPECT_EQ(model.index(), 4) << "twelve steps come round";
  // Eight steps from index 4 pass 11 and wrap to 0, which sets up the backward wrap to 11 below.
  for (int i = 0; i < 8; ++i) model.findNext();
  ASSERT_EQ(model.index(), 0);
  model.findPrevious();
  EXPECT_EQ(model.index(), 11);

  model.setReplacement(QStringLiteral("dog"));
  model.replace();
  EXPECT_EQ(model.count(), 11);
  EXPECT_EQ(proxy->text()->count(QStringLiteral("the dog sat")), 1);
  EXPECT_TRUE(proxy->text()->contains(QStringLiteral("Line 12: the dog sat.")));

  // A character typed: before the editor counts again, replace searches.
  host.view().setSelectedRange(platform::Range(0, 0));
  // The typed character changes the text the model matched against, which makes its result stale
  // without the model being told here.
  QTest::keyClick(&host.view(), Qt::Key_X);
  ASSERT_TRUE(proxy->text()->startsWith(QStringLiteral("xLine 1")));
  const qsizetype searches = proxy->searched.size();
  model.replace();
  EXPECT_EQ(proxy->searched.size(), searches + 1);
  EXPECT_EQ(proxy->text()->count(QStringLiteral("the dog sat")), 1) << "nothing replaced";
  EXPECT_EQ(model.count(), 11);
  model.replace();
  EXPECT_EQ(proxy->text()->count(QStringLiteral("the dog sat")), 2);
  EXPECT_EQ(model.count(), 10);

  // The editor's own recount after the edit keeps the count.
  ASSERT_TRUE(testwait::until([&] { return model.count() == 10 && !model.needsSearch(); }));

  model.setReplacement(QStringLiteral("cats"));
  model.replaceAll();
  EXPECT_EQ(proxy->text()->count(QStringLiteral("the cats sat")), 10);
  EXPECT_EQ(model.count(), 10) << "every replaced text is a match again";
  EXPECT_EQ(model.index(), 0);
  // Two steps from index 0 reach index 2, the third remaining match.
  model.findNext();
  model.findNext();

  other->setFocus();
  ASSERT_TRUE(testwait::until([&] { return other->hasFocus(); }));
  // The two flags ask for the current match to be selected and for the editor to get the focus
  // back from the line edit.
  model.endFind(true, true);
  EXPECT_FALSE(model.isVisible());
  EXPECT_EQ(model.count(), 0);
  // The selection covers the three letters of the query, not the whole word "cats" in the text.
  EXPECT_EQ(selected(), QStringLiteral("cat"));
  // Lines 1 and 12 hold dogs: the third match is in line 4.
  const int thirdCats = proxy->text()->indexOf(QStringLiteral("Line 4: the cats")) + 12;
  EXPECT_EQ(host.view().selectedRange().location, thirdCats);
  EXPECT_TRUE(testwait::until([&] { return host.view().hasFocus(); }));
}

TEST_F(FindModelEditorTest, FindFromALineAndTheDocumentChangingUnderAResult) {
  model.find(QStringLiteral("cat"), 6);
  EXPECT_TRUE(model.isVisible());
  EXPECT_EQ(model.count(), 12);
  EXPECT_EQ(model.index(), 6);
  // The search from a line takes another way through the proxy than find(), so the log stays
  // empty.
  EXPECT_TRUE(proxy->searched.isEmpty());

  // Another text under the same result: search again, then replace.
  host.hostText = QStringLiteral("one cat only\n");
  host.update();
  model.show(true);
  model.setReplacement(QStringLiteral("Q"));
  ASSERT_EQ(model.count(), 1);
  host.hostText = QStringLiteral("a cat and a cat\n");
  host.update();
  // The host's new text no longer equals the matched one, so this call searches and leaves the
  // text as it is.
  model.replaceAll();
  EXPECT_EQ(proxy->text(), QStringLiteral("a cat and a cat\n"));
  EXPECT_EQ(model.count(), 2);
  // Now the result fits the text, so both matches are replaced, and "Q" leaves nothing to match.
  model.replaceAll();
  EXPECT_EQ(proxy->text(), QStringLiteral("a Q and a Q\n"));
  EXPECT_EQ(model.count(), 0);
}

}  // namespace
}  // namespace nv
