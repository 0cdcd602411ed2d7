// SPDX-License-Identifier: GPL-3.0-or-later
// A wiki link clicked with the mouse in a shown document window: the pane
// follows it, the linked note opens in a window of its own and, once its
// editor shows the text, is scrolled to the heading the link names with the
// caret on it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTest>

#include "App/editorwindow/PendingRevealDelivery.h"
#include "MarkdownEngine/view/ClampedScrollView.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/text/AttrKey.h"
#include "Platform/text/TextStorage.h"
#include "Platform/window/WindowFrame.h"
#include "tests/App/editorwindow/LinkNavigationFixture.h"
#include "tests/support/WindowInput.h"
#include "tests/support/WindowScreenshot.h"

namespace nv {
namespace {

using nv::testing::LinkTestWindow;

class PaneLinkWindowTest : public nv::testing::LinkNavigationTest {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    LinkNavigationTest::SetUp();
  }
  void TearDown() override {
    if (QGuiApplication::platformName() == QLatin1String("xcb")) LinkNavigationTest::TearDown();
  }

  // The point of the frame at the middle of the character at `index`.
  static QPoint framePointAt(LinkTestWindow& w, qsizetype index) {
    NativeTextView& view = *w.coordinator().textView();
    const QRectF left = view.caretRectForLocation(index, platform::Affinity::downstream);
    const QRectF right = view.caretRectForLocation(index + 1, platform::Affinity::upstream);
    const QPointF at((left.x() + right.x()) / 2, left.center().y());
    return view.mapTo(w.window->frame(), view.widgetFromView(at).toPoint());
  }
};

TEST_F(PaneLinkWindowTest, ClickingAWikiLinkOpensTheNoteAtItsHeading) {
  const QString plan = file(QStringLiteral("Plan.md"), planText());
  LinkTestWindow& source =
      documentWindow(file(QStringLiteral("Index.md"), "# Index\n\nThe aims are in [[Plan#Goals]] for now.\n"));
  ASSERT_TRUE(activate(*source.window));
  source.coordinator().textView()->setFocus();
  testwait::run(100);
  testshot::save(*source.window->frame(), QStringLiteral("link-navigation-source.png"));

  const qsizetype link = source.coordinator().textView()->string().indexOf(QStringLiteral("Plan#Goals"));
  ASSERT_GE(link, 0);
  QTest::mouseClick(source.window->frame()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                    framePointAt(source, link + 2));

  ASSERT_TRUE(testwait::until([&] { return madeFor == QStringList{plan}; }));
  LinkTestWindow& target = *windows.back();
  ASSERT_TRUE(testwait::until([&] { return target.pane->revealTask() && target.pane->revealTask()->delivered(); }));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(target.window->frame()));
  testwait::run(200);
  EXPECT_TRUE(showsHeading(target, QStringLiteral("Goals")));
  EXPECT_GT(target.pane->scrollView()->clipOrigin().y(), 0);
  EXPECT_TRUE(alerts.empty());
  testshot::save(*target.window->frame(), QStringLiteral("link-navigation-target.png"));
}

// A link into the parent folder is drawn and followed like any other: a real
// click on it opens the note there at the heading it names.
TEST_F(PaneLinkWindowTest, ALinkIntoTheParentFolderOpensThatNote) {
  const QString plan = file(QStringLiteral("Plan.md"), planText());
  LinkTestWindow& source = documentWindow(
      file(QStringLiteral("days/Index.md"), "# Index\n\nThe aims are in [the plan](../Plan.md#Goals) for now.\n"));
  ASSERT_TRUE(activate(*source.window));
  NativeTextView& view = *source.coordinator().textView();
  view.setFocus();
  testwait::run(100);
  const qsizetype link = view.string().indexOf(QStringLiteral("the plan"));
  ASSERT_GE(link, 0);
  EXPECT_TRUE(view.textStorage().attribute(platform::AttrKey::link, link + 2).isValid()) << "drawn as a link";
  testshot::save(*source.window->frame(), QStringLiteral("link-navigation-parent-folder.png"));

  nv::testing::WindowInput input(*source.window->frame());
  input.click(*source.window->frame(), framePointAt(source, link + 2));
  ASSERT_TRUE(testwait::until([&] { return madeFor == QStringList{plan}; })) << madeFor.join(u' ').toStdString();
  LinkTestWindow& target = *windows.back();
  ASSERT_TRUE(testwait::until([&] { return target.pane->revealTask() && target.pane->revealTask()->delivered(); }));
  testwait::run(100);
  EXPECT_TRUE(showsHeading(target, QStringLiteral("Goals")));
  EXPECT_TRUE(alerts.empty());
}

// A click on a link to a document that is not there shows the message box over
// the window; Escape closes it and the pane's flag with it.
TEST_F(PaneLinkWindowTest, ALinkToAMissingDocumentShowsTheAlert) {
  EditorAlert::presenter() = EditorAlert::messageBox();
  LinkTestWindow& source =
      documentWindow(file(QStringLiteral("Index.md"), "# Index\n\nSee [the plan](Nowhere.md) first.\n"));
  QWidget* frame = source.window->frame();
  ASSERT_TRUE(activate(*source.window));
  frame->resize(520, 320);
  source.coordinator().textView()->setFocus();
  testwait::run(100);

  const qsizetype link = source.coordinator().textView()->string().indexOf(QStringLiteral("the plan"));
  ASSERT_GE(link, 0);
  QTest::mouseClick(frame->windowHandle(), Qt::LeftButton, Qt::NoModifier, framePointAt(source, link + 3));
  ASSERT_TRUE(testwait::until([&] { return !frame->findChildren<QMessageBox*>().isEmpty(); }))
      << source.pane->linkedDocumentUnavailable();
  auto* box = frame->findChildren<QMessageBox*>().front();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->parentWidget(), frame);
  EXPECT_EQ(box->text(), QStringLiteral("The linked document is unavailable."));
  EXPECT_TRUE(source.pane->linkedDocumentUnavailable());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
  testwait::run(200);
  testshot::save(*box, QStringLiteral("link-navigation-alert.png"));

  ASSERT_TRUE(QTest::qWaitForWindowActive(box));
  QTest::keyClick(box->windowHandle(), Qt::Key_Escape);
  EXPECT_TRUE(testwait::until([&] { return !source.pane->linkedDocumentUnavailable(); }));
  EXPECT_TRUE(testwait::until([&] { return frame->findChildren<QMessageBox*>().isEmpty(); }));
}

}  // namespace
}  // namespace nv
