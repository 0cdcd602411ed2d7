// SPDX-License-Identifier: GPL-3.0-or-later
// The Markdown check through the real runner built in the tree: the
// official package installed in a temporary store, a document window on a
// note; the panel shows the module's report of the note, a typed character
// withdraws it, Run Again shows a fresh one, and Copy Report copies exactly
// what is shown.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include "App/plugincontrol/PluginRunnerEnvironment.h"
#include "tests/App/plugincontrol/MarkdownCheckTestSupport.h"

namespace nv {
namespace {

using Case = PluginNativePanel::Model::Content::Case;

class MarkdownCheckEndToEnd : public testing::MarkdownCheckFixture {
 protected:
  void SetUp() override {
    if (PluginRunnerEnvironment::defaults().runnerPath.isEmpty())
      GTEST_SKIP() << "the plugin runner is not built beside this program";
    MarkdownCheckFixture::SetUp();
    runtime.setInvocationFactory(nullptr);  // a real runner per run
  }
};

TEST_F(MarkdownCheckEndToEnd, TheModulesReportIsShownWithdrawnAndCheckedAgain) {
  const QString note = QStringLiteral("# Notes\n\n### Deep\n\nSee [here]() and ![](cat.png).\n");
  const QString report = QStringLiteral(
      "Locations refer to the Markdown source.\n\n"
      "MD001 \u00B7 Line 3, column 1 \u00B7 Heading levels should increase by one level at a time.\n\n"
      "MD042 \u00B7 Line 5, column 5 \u00B7 This link has an empty destination.\n\n"
      "MD045 \u00B7 Line 5, column 18 \u00B7 This image is missing alternative text.");
  open(note);
  run();
  ASSERT_TRUE(waitFor(Case::report)) << shownText().toStdString();
  EXPECT_EQ(shownText(), report);

  // One typed character: the report is withdrawn.
  NativeTextView* view = document->textView();
  view->setSelectedRange(platform::Range(view->textStorage().length(), 0));
  view->insertText(QStringLiteral("!"));
  ASSERT_TRUE(waitFor(Case::message));
  EXPECT_EQ(shownText(), QStringLiteral("The document changed. Run Markdown Check again to continue."));
  ASSERT_TRUE(testwait::until([&] { return document->editor.text == note + u'!'; }));

  // Run Again: a fresh report of the new text, and the copy is what is shown.
  panel()->model().send({PluginNativePanel::Event::Kind::runAgain, {}});
  ASSERT_TRUE(waitFor(Case::report)) << shownText().toStdString();
  EXPECT_EQ(shownText(), report);
  ASSERT_TRUE(panel()->model().copy()());
  EXPECT_EQ(QGuiApplication::clipboard()->text(), shownText());
  EXPECT_EQ(document->editor.text, note + u'!') << "the check never changes the document";
}

}  // namespace
}  // namespace nv
