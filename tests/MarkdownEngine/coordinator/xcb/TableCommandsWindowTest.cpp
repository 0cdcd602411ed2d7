// SPDX-License-Identifier: GPL-3.0-or-later
// A table command sent to a shown editor built through its wrapper, with the
// table drawn as a picture: the table is rewritten with the caret in the new
// cell, the picture gains the column, typing lands in the cell, and the keys
// undo the typing and the command step by step.
#include <QApplication>
#include <QTest>

#include "MarkdownEngine/commands/MarkdownFormatCommand.h"
#include "MarkdownEngine/commands/MarkdownFormatRequest.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/styling/AttributeKeys.h"
#include "MarkdownEngine/tables/TableHitMap.h"
#include "Platform/runtime/UndoManager.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/WrapperHost.h"

namespace nv {
namespace {

using platform::Range;

TEST(TableCommandsWindowTest, InsertColumnAfterInAPictureTable) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
  const QString stored = QStringLiteral("Intro\n\n|a|b|\n|:--|--:|\n|1|2|\n\nafter\n");
  test::WrapperHost host(stored);
  host.make();
  ASSERT_TRUE(host.showActive(QSize(600, 300)));
  NativeTextView& view = host.view();
  host.coordinator->restyleDocument({Range(0, view.string().size())}, std::nullopt);
  const qsizetype table = stored.indexOf(u'|');
  const auto columnsDrawn = [&]() -> qsizetype {
    const platform::AttributeDict attributes = view.textStorage().attributesAt(table);
    const TableHitMapRef hitMap = attr::tableHitMapIn(attributes);
    return hitMap && attr::latexRenderedImageIn(attributes) ? hitMap->columnCount() : 0;
  };
  ASSERT_EQ(columnsDrawn(), 2);
  view.setFocus();
  view.setSelectedRange(Range(table + 3, 0));  // in the header cell "b"
  view.undoManager()->removeAllActions();
  testwait::run(100);
  testshot::save(host.window, QStringLiteral("table-commands-before.png"));

  ASSERT_TRUE(MarkdownFormatRequest::send(MarkdownFormatCommand::tableEdit(MarkdownTableCommand::insertColumnAfter())));
  const QString rewritten = QStringLiteral("Intro\n\n| a | b |  |\n| :--- | ---: | --- |\n| 1 | 2 |  |\n\nafter\n");
  EXPECT_EQ(view.string(), rewritten);
  const qsizetype newCell = table + QStringLiteral("| a | b | ").size();
  EXPECT_EQ(view.selectedRange(), Range(newCell, 0));
  EXPECT_TRUE(testwait::until([&] { return columnsDrawn() == 3; }));
  testwait::run(100);
  testshot::save(host.window, QStringLiteral("table-commands-column-added.png"));

  // Typed keys land in the new header cell.
  QTest::keyClicks(&view, QStringLiteral("c"));
  testwait::turn();
  EXPECT_TRUE(view.string().startsWith(QStringLiteral("Intro\n\n| a | b | c |\n")));
  testwait::run(100);
  testshot::save(host.window, QStringLiteral("table-commands-typed.png"));

  // Aligning column b to its own alignment changes neither text nor undo.
  view.setSelectedRange(Range(table + 6, 0));
  const QString typed = view.string();
  ASSERT_TRUE(MarkdownFormatRequest::send(
      MarkdownFormatCommand::tableEdit(MarkdownTableCommand::align(MarkdownTableAlignment::right))));
  EXPECT_EQ(view.string(), typed);

  QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
  testwait::turn();
  EXPECT_EQ(view.string(), rewritten);
  QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
  testwait::turn();
  EXPECT_EQ(view.string(), stored);
  EXPECT_FALSE(view.undoManager()->canUndo());
  EXPECT_TRUE(testwait::until([&] { return columnsDrawn() == 2; }));
  EXPECT_EQ(host.hostText, stored);
}

}  // namespace
}  // namespace nv
