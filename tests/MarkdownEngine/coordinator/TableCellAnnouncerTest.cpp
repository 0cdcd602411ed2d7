// SPDX-License-Identifier: GPL-3.0-or-later
// Spoken table cells in an editor built through its wrapper, with its
// tables drawn as pictures: what is said when the caret enters a table,
// moves between cells, leaves and comes back; what stays silent; and when
// the announcer is active at all.
#include <gtest/gtest.h>

#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/view/TableCellAnnouncer.h"
#include "Platform/accessibility/ScreenReaderStatus.h"
#include "Platform/files/UserDefaults.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WrapperHost.h"

namespace nv {
namespace {

using platform::Range;

QString announcerText() {
  return QStringLiteral(
      "Intro\n\n| Item | Price |\n| --- | --- |\n| pen | 12 |\n| ink |  |\n\nmiddle\n\n| x |\n| - |\n| 1 |\n");
}

struct AnnouncingEditor {
  AnnouncingEditor() : host(announcerText()) {
    host.make();
    shown = host.show();
    host.coordinator->restyleDocument({Range(0, host.view().string().size())}, std::nullopt);
    testwait::turn();
    TableCellAnnouncer& announcer = *host.coordinator->tableAnnouncer;
    announcer.announcesAlways = true;
    announcer.isActive = true;
    announcer.post = [this](const QString& text) { posted << text; };
  }
  // Puts the selection at `range` and lets the scheduled announcement run; answers what was said.
  QStringList select(Range range) {
    posted.clear();
    host.view().setSelectedRange(range);
    testwait::turn();
    return posted;
  }
  qsizetype at(const QString& needle, qsizetype from = 0) const { return announcerText().indexOf(needle, from); }

  test::WrapperHost host;
  bool shown = false;
  QStringList posted;
};

TEST(TableCellAnnouncerTest, SpeaksCellsAsTheCaretMoves) {
  AnnouncingEditor editor;
  ASSERT_TRUE(editor.shown);
  TableCellAnnouncer& announcer = *editor.host.coordinator->tableAnnouncer;
  const qsizetype twelve = editor.at(QStringLiteral("12"));
  EXPECT_EQ(editor.select(Range(twelve, 0)), QStringList{"Table, 3 rows, 2 columns. 12, Price, row 2, column 2"});
  EXPECT_EQ(editor.select(Range(twelve + 1, 0)), QStringList{}) << "same cell";
  EXPECT_EQ(editor.select(Range(editor.at(QStringLiteral("ink")), 0)), QStringList{"ink, Item, row 3, column 1"});
  const qsizetype blank = editor.at(QStringLiteral("|  |")) + 2;
  EXPECT_EQ(editor.select(Range(blank, 0)), QStringList{"empty, Price, row 3, column 2"});
  EXPECT_EQ(editor.select(Range(editor.at(QStringLiteral("Item")), 0)), QStringList{"Item, header, column 1"});

  // A range selection says nothing and keeps what was said last.
  const std::optional<TableCellAnnouncer::Spoken> before = announcer.last;
  EXPECT_EQ(editor.select(Range(twelve, 2)), QStringList{});
  EXPECT_EQ(announcer.last, before);
  EXPECT_EQ(editor.select(Range(editor.at(QStringLiteral("Item")) + 1, 0)), QStringList{});

  // Leaving the table forgets it; coming back gives the summary again.
  EXPECT_EQ(editor.select(Range(editor.at(QStringLiteral("middle")), 0)), QStringList{});
  EXPECT_FALSE(announcer.last);
  EXPECT_EQ(editor.select(Range(twelve, 0)), QStringList{"Table, 3 rows, 2 columns. 12, Price, row 2, column 2"});

  // Straight into another table: its own summary.
  EXPECT_EQ(editor.select(Range(editor.at(QStringLiteral("| 1 |")) + 2, 0)),
            QStringList{"Table, 2 rows, 1 column. 1, x, row 2, column 1"});
}

TEST(TableCellAnnouncerTest, OneAnnouncementPerTurnAndNoneWhileInactive) {
  AnnouncingEditor editor;
  ASSERT_TRUE(editor.shown);
  NativeTextView& view = editor.host.view();
  TableCellAnnouncer& announcer = *editor.host.coordinator->tableAnnouncer;
  view.setSelectedRange(Range(editor.at(QStringLiteral("pen")), 0));
  view.setSelectedRange(Range(editor.at(QStringLiteral("12")), 0));
  view.setSelectedRange(Range(editor.at(QStringLiteral("ink")), 0));
  EXPECT_TRUE(announcer.isScheduled);
  testwait::turn();
  EXPECT_FALSE(announcer.isScheduled);
  EXPECT_EQ(editor.posted, QStringList{"Table, 3 rows, 2 columns. ink, Item, row 3, column 1"});

  // Composing says nothing and keeps the last cell.
  editor.posted.clear();
  view.setSelectedRange(Range(editor.at(QStringLiteral("12")), 0));
  view.setMarkedText(platform::AttributedString(QStringLiteral("k")), Range(1, 0),
                     Range(view.selectedRange().location, 0));
  testwait::turn();
  EXPECT_EQ(editor.posted, QStringList{});
  EXPECT_TRUE(announcer.last);
  view.unmarkText();
  testwait::turn();

  announcer.isActive = false;
  editor.posted.clear();
  view.setSelectedRange(Range(editor.at(QStringLiteral("pen")), 0));
  EXPECT_FALSE(announcer.isScheduled);
  testwait::turn();
  EXPECT_EQ(editor.posted, QStringList{});
}

TEST(TableCellAnnouncerTest, ActiveWithTheSettingOrAScreenReader) {
  platform::ScreenReaderStatus screenReader;
  screenReader.update(false);
  const std::unique_ptr<platform::UserDefaults> unset = platform::UserDefaults::inMemory();
  TableCellAnnouncer quiet(*unset, screenReader);
  EXPECT_FALSE(quiet.announcesAlways);
  EXPECT_FALSE(quiet.isActive);

  // A screen reader that starts activates it on the next turn.
  screenReader.update(true);
  EXPECT_FALSE(quiet.isActive);
  testwait::turn();
  EXPECT_TRUE(quiet.isActive);
  screenReader.update(false);
  testwait::turn();
  EXPECT_FALSE(quiet.isActive);

  const std::unique_ptr<platform::UserDefaults> set = platform::UserDefaults::inMemory();
  set->set(true, QStringLiteral("AnnounceTableCells"));
  TableCellAnnouncer always(*set, screenReader);
  EXPECT_TRUE(always.announcesAlways);
  EXPECT_TRUE(always.isActive);
  screenReader.update(true);
  screenReader.update(false);
  testwait::turn();
  EXPECT_TRUE(always.isActive);
}

}  // namespace
}  // namespace nv
