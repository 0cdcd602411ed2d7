// SPDX-License-Identifier: GPL-3.0-or-later
// The words spoken for a table cell and the table menu's shortcuts.
#include <gtest/gtest.h>

#include <QKeySequence>

#include "MarkdownEngine/tables/TableCellAnnouncement.h"
#include "MarkdownEngine/tables/TableMenuAction.h"

namespace nv {
namespace {

// Pins the sentence spoken for a table cell and the key sequences of some table commands. The
// first test runs a list of cases through tableCellAnnouncement, with and without the table
// summary. The second compares what tableMenuShortcut returns for single commands.
TEST(TableCellAnnouncementTest, PhrasesForHeaderBodyAndSummary) {
  struct Case {
    const char* name;
    TableHitMap::Cell cell;
    std::optional<QString> header;
    qsizetype rows, columns;
    bool includesTable;
    QString expected;
  };
  const auto cell = [](qsizetype row, qsizetype column, const QString& text) {
    // Rows and columns count from 0 here but from 1 in speech: cell(1, 1) is spoken as "row 2,
    // column 2". The rectangle and range stay empty, since the cases vary only position and text.
    return TableHitMap::Cell{row, column, QRectF(), platform::Range(0, 0), text};
  };
  // A blank text is spoken as "empty" and a blank header is left out. A count of 1 takes the
  // singular. Text such as "%1" must come through unchanged, which chained QString::arg calls
  // would not ensure.
  const Case cases[] = {
      {"body with header and summary", cell(1, 1, QStringLiteral("12")), QStringLiteral("Price"), 3, 2, true,
       QStringLiteral("Table, 3 rows, 2 columns. 12, Price, row 2, column 2")},
      {"body without summary", cell(2, 0, QStringLiteral("b")), QStringLiteral("Name"), 3, 2, false,
       QStringLiteral("b, Name, row 3, column 1")},
      {"header cell ignores a header", cell(0, 1, QStringLiteral("Price")), std::nullopt, 3, 2, false,
       QStringLiteral("Price, header, column 2")},
      {"blank cell and blank header", cell(1, 0, QStringLiteral("  \t")), QStringLiteral(" "), 2, 1, true,
       QStringLiteral("Table, 2 rows, 1 column. empty, row 2, column 1")},
      {"line breaks and runs of spaces", cell(1, 0, QStringLiteral("one\ntwo  \r\nthree")), QStringLiteral("Head\ner"),
       4, 3, false, QStringLiteral("one two three, Head er, row 2, column 1")},
      {"placeholders in the text stay", cell(1, 0, QStringLiteral("%1 %2")), QStringLiteral("%3"), 1, 1, true,
       QStringLiteral("Table, 1 row, 1 column. %1 %2, %3, row 2, column 1")},
  };
  for (const Case& c : cases) {
    // The case name tells failures apart, as all cases share this check.
    EXPECT_EQ(tableCellAnnouncement(c.cell, c.header, c.rows, c.columns, c.includesTable), c.expected) << c.name;
  }
}

TEST(TableCellAnnouncementTest, TableCommandShortcuts) {
  EXPECT_EQ(tableMenuShortcut(MarkdownTableCommand::insertRowBelow()),
            QKeySequence(Qt::ControlModifier | Qt::MetaModifier | Qt::Key_Down));
  EXPECT_EQ(tableMenuShortcut(MarkdownTableCommand::moveColumnLeft()),
            QKeySequence(Qt::ControlModifier | Qt::AltModifier | Qt::Key_Left));
  EXPECT_EQ(tableMenuShortcut(MarkdownTableCommand::deleteColumn()),
            QKeySequence(Qt::ControlModifier | Qt::MetaModifier | Qt::ShiftModifier | Qt::Key_Backspace));
  // An alignment command has no shortcut, which shows as an empty key sequence.
  EXPECT_TRUE(tableMenuShortcut(MarkdownTableCommand::align(MarkdownTableAlignment::left)).isEmpty());
}

}  // namespace
}  // namespace nv
