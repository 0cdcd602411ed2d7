// SPDX-License-Identifier: GPL-3.0-or-later
// The outline list beside an editor built through the wrapper, wired the
// way the application's outline panel wires them: the editor's outline and
// current heading feed the list, and the list's choices reveal headings
// through the proxy. Driven with real pointer and key events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QTest>

#include "MarkdownEngine/commands/MarkdownOutlineView.h"
#include "MarkdownEngine/commands/MarkdownOutlineViewController.h"
#include "MarkdownEngine/commands/OutlineCell.h"
#include "MarkdownEngine/commands/OutlineClickFeedback.h"
#include "MarkdownEngine/commands/OutlineDisclosureButton.h"
#include "MarkdownEngine/commands/OutlineRowView.h"
#include "MarkdownEngine/coordinator/MarkdownEditorProxy.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/view/ReduceMotion.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/WrapperHost.h"

namespace nv {
namespace {

using platform::Range;

QString outlineWindowDocument() {
  QString text;
  const auto section = [&text](const char* heading, int paragraphs) {
    text += QString::fromLatin1(heading) + QLatin1Char('\n');
    for (int i = 0; i < paragraphs; ++i)
      text += QStringLiteral("A paragraph %1 with a few words in it to read.\n\n").arg(i);
  };
  section("# Alpha", 3);
  section("## Beta", 8);
  section("### Gamma with a title long enough to be cut at its tail", 8);
  section("## Delta", 8);
  section("# Epsilon", 30);
  return text;
}

class OutlineViewWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    platform::motion::setReduceMotionOverride(false);
    host.wrapper.editorProxy = proxy;
    host.wrapper.onOutlineChange = [this](const QList<MarkdownOutlineItem>& items) {
      outline.items = items;
      updateOutline();
    };
    host.wrapper.onCurrentHeadingChange = [this](std::optional<int> index) {
      outline.current = index;
      updateOutline();
    };
    outline.documentID = host.wrapper.documentId;
    outline.onSelect = [this](int id) {
      selected.push_back(id);
      proxy->revealHeading(id, true);
    };
    outline.onKeyboardSelect = [this](int id) {
      keyboardSelected.push_back(id);
      proxy->revealHeading(id, false);
    };

    host.make();
    controller = outline.makeCoordinator();
    // The list beside the editor, in a window of their own.
    auto* layout = new QHBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QWidget* list = outline.makeNSView({controller.get()});
    list->setFixedWidth(230);
    layout->addWidget(list);
    layout->addWidget(host.scroll);
    updateOutline();
    window.resize(760, 420);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    host.coordinator->restyleDocument({Range(0, view().string().size())}, std::nullopt);
    ASSERT_TRUE(testwait::until([&] { return table().numberOfRows() == 5; }));
  }
  void TearDown() override { platform::motion::setReduceMotionOverride(std::nullopt); }

  void updateOutline() { outline.updateNSView(controller->tableView(), {controller.get()}); }
  OutlineTableView& table() const { return *controller->tableView(); }
  NativeTextView& view() const { return host.view(); }
  QPoint rowCenter(int row) const {
    return QPoint(table().viewport()->width() / 2, row * OutlineTableView::rowHeight + OutlineTableView::rowHeight / 2);
  }
  qsizetype headingTextStart(const char* heading) const {
    const QString line = QString::fromLatin1(heading);
    return view().string().indexOf(line) + line.indexOf(QLatin1Char(' ')) + 1;
  }

  test::WrapperHost host{outlineWindowDocument()};
  std::shared_ptr<MarkdownEditorProxy> proxy = std::make_shared<MarkdownEditorProxy>();
  MarkdownOutlineView outline;
  std::unique_ptr<MarkdownOutlineView::Controller> controller;
  QWidget window;  // holds the list and the editor; goes before the host and the controller
  std::vector<int> selected;
  std::vector<int> keyboardSelected;
};

TEST_F(OutlineViewWindowTest, HoverClickCollapseAndKeysRevealHeadingsInTheEditor) {
  EXPECT_EQ(table().selectedRow(), 0) << "the editor starts at the first heading";
  OutlineCellLabel& longTitle = table().rowView(2)->cell()->label();
  EXPECT_NE(longTitle.shownText(), longTitle.text()) << "cut at its tail";
  EXPECT_TRUE(longTitle.shownText().endsWith(QChar(0x2026)));

  // The pointer over a row lights it; leaving the list clears it.
  QTest::mouseMove(table().viewport(), rowCenter(1));
  ASSERT_TRUE(testwait::until([&] { return table().hoveredRow() == 1; }));
  EXPECT_TRUE(table().rowView(1)->isHovered());
  testshot::save(window, QStringLiteral("outline-hover.png"));
  QTest::mouseMove(table().viewport(), rowCenter(3));
  ASSERT_TRUE(testwait::until([&] { return table().hoveredRow() == 3; }));
  EXPECT_FALSE(table().rowView(1)->isHovered());

  // A click flashes the row and reveals its heading in the focused editor.
  QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, rowCenter(3));
  EXPECT_EQ(selected, (std::vector<int>{3}));
  ASSERT_TRUE(table().rowView(3)->clickFeedback());
  testshot::save(window, QStringLiteral("outline-click-flash.png"));
  EXPECT_EQ(view().selectedRange(), Range(headingTextStart("## Delta"), 0));
  EXPECT_TRUE(testwait::until([&] { return view().hasFocus(); }));
  ASSERT_TRUE(testwait::until([&] { return controller->current == 3; }));
  EXPECT_EQ(table().selectedRow(), 3);
  EXPECT_TRUE(testwait::until([&] { return !table().rowView(3)->clickFeedback(); }));

  // The chevron collapses the first branch without choosing a heading; the
  // current heading, hidden in it, selects the collapsed row.
  OutlineDisclosureButton* chevron = table().rowView(0)->cell()->disclosureButton();
  ASSERT_TRUE(chevron && chevron->isVisible());
  QTest::mouseClick(chevron, Qt::LeftButton, {}, chevron->rect().center());
  EXPECT_EQ(table().numberOfRows(), 2);
  EXPECT_EQ(table().selectedRow(), 0);
  EXPECT_EQ(selected.size(), 1u);
  testshot::save(window, QStringLiteral("outline-collapsed.png"));

  // Keys in the list: Down reveals without taking the focus, Return focuses the editor.
  table().setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(testwait::until([&] { return table().hasFocus(); }));
  QTest::keyClick(&table(), Qt::Key_Down);
  EXPECT_EQ(keyboardSelected, (std::vector<int>{4}));
  EXPECT_EQ(view().selectedRange(), Range(headingTextStart("# Epsilon"), 0));
  testwait::run(100);
  EXPECT_TRUE(table().hasFocus());
  EXPECT_EQ(table().selectedRow(), 1) << "the editor's heading follows, the list keeps its place";
  QTest::keyClick(&table(), Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(selected.size(), 1u);
  QTest::keyClick(&table(), Qt::Key_Return);
  EXPECT_EQ(selected, (std::vector<int>{3, 4}));
  EXPECT_TRUE(testwait::until([&] { return view().hasFocus(); }));
  testshot::save(window, QStringLiteral("outline-after-keys.png"));
}

}  // namespace
}  // namespace nv
