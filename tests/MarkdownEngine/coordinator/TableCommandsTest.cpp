// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "MarkdownEngine/commands/MarkdownFormatCommand.h"
#include "MarkdownEngine/configuration/MarkdownEditorConfiguration.h"
#include "MarkdownEngine/html/pasteboard/PasteboardFormats.h"
#include "Platform/pasteboard/Pasteboard.h"
#include "Platform/runtime/UndoManager.h"
#include "tests/support/FormatCoordinatorFixture.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/PropertyListReader.h"
#include "tests/support/RTFText.h"

namespace nv {
using platform::Range;

namespace {

using TableCommandsTest = nv::test::FormatCoordinatorTest;
using A = MarkdownTableAlignment;
using C = MarkdownTableCommand;

// Drives the table commands through the coordinator and compares the whole text, the caret and the
// undo state afterwards. A command finds its table from the selection, writes the complete table
// back in one tidy form and puts the caret into the cell it concerns; a command that cannot apply
// must leave text and selection as they were. The same selection rule decides what a copy takes,
// and the copy tests then read each clipboard format back. The tests call show before each
// command, because it sets the text and selection that the expected offsets count from.
QString tableCommandsText() { return QStringLiteral("|a|b|\n|:--|--:|\n|1|2|\n\nafter"); }

TEST_F(TableCommandsTest, ACommandRewritesTheTableAsOneUndoStep) {
  show(tableCommandsText(), Range(3, 0));  // in the header cell "b"
  // Clears the undo stack so that anything on it later comes from the command alone.
  view.undoManager()->removeAllActions();
  coordinator.applyFormatCommand(MarkdownFormatCommand::tableEdit(C::insertColumnAfter()));
  EXPECT_EQ(view.string(), QStringLiteral("| a | b |  |\n| :--- | ---: | --- |\n| 1 | 2 |  |\n\nafter"));
  // The prefix is 10 characters long, which puts the caret between the two spaces of the new empty
  // cell.
  EXPECT_EQ(view.selectedRange(), Range(QStringLiteral("| a | b | ").size(), 0));
  // One write for the whole table is what makes it one undo step. Writing cell by cell would show
  // up here as a higher count.
  EXPECT_EQ(characterWrites, 1);
  // The flag must be down again after the command, or later typing would be taken for the
  // coordinator's own edit.
  EXPECT_FALSE(coordinator.isProgrammaticEdit);
  view.undoManager()->undo();
  EXPECT_EQ(view.string(), tableCommandsText());
  // Nothing is left after a single undo, so the tidying and the new column were recorded together.
  EXPECT_FALSE(view.undoManager()->canUndo());

  // Aligning a column to its own alignment changes nothing and records nothing.
  show(tableCommandsText(), Range(3, 0));
  view.undoManager()->removeAllActions();
  // Column "b" is already right aligned by its "--:". The table is not in tidy form either, and it
  // must stay that way: a command without effect does not tidy as a side effect.
  coordinator.applyTableCommand(C::align(A::right));
  EXPECT_EQ(view.string(), tableCommandsText());
  EXPECT_EQ(characterWrites, 0);
  EXPECT_FALSE(view.undoManager()->canUndo());
}

TEST_F(TableCommandsTest, CommandsAtTheCaret) {
  struct Case {
    const char* name;
    QString text;
    Range selection;
    C command;
    QString after;
    qsizetype caret;  // -1: the selection is kept
  };
  // Offsets in this text: the header starts at 0, the delimiter row at 10, the body row at 26 and
  // "after" at 37.
  const QString tidy = QStringLiteral("| a | b |\n| :--- | ---: |\n| 1 | 2 |\n\nafter");
  // The caret follows the cell and not the old offset. A row added from the header has to go below
  // the delimiter row, at 26, so its first cell takes the caret at 28. In the CR LF case the caret
  // at 18 is in the second column of row "1"; after the move that row starts at 37 and its "2" is
  // at 43. The selection from 2 to 38 reaches into "after", so it belongs to no single table.
  const Case cases[] = {
      {"any command tidies the table", tableCommandsText(), Range(1, 0), C::align(A::center),
       QStringLiteral("| a | b |\n| :---: | ---: |\n| 1 | 2 |\n\nafter"), 2},
      {"a row above the header is the first body row", tidy, Range(2, 0), C::insertRowAbove(),
       QStringLiteral("| a | b |\n| :--- | ---: |\n|  |  |\n| 1 | 2 |\n\nafter"), 28},
      {"deleting the only body row leaves the header", tidy, Range(29, 0), C::deleteRow(),
       QStringLiteral("| a | b |\n| :--- | ---: |\n\nafter"), 2},
      {"CR LF stays", QStringLiteral("|a|b|\r\n|-|-|\r\n|1|2|\r\n|3|4|\r\n"), Range(18, 0), C::moveRowDown(),
       QStringLiteral("| a | b |\r\n| --- | --- |\r\n| 3 | 4 |\r\n| 1 | 2 |\r\n"), 43},
      {"moving the first body row up does nothing", tidy, Range(27, 0), C::moveRowUp(), tidy, -1},
      {"a selection running past the table does nothing", tidy, Range(2, 36), C::insertRowBelow(), tidy, -1},
      {"outside a table nothing happens", tidy, Range(38, 0), C::insertRowBelow(), tidy, -1},
  };
  for (const Case& c : cases) {
    show(c.text, c.selection);
    coordinator.applyTableCommand(c.command);
    EXPECT_EQ(view.string(), c.after) << c.name;
    // A case that changes nothing must keep the whole selection, length included, and not just its
    // start.
    EXPECT_EQ(view.selectedRange(), c.caret < 0 ? c.selection : Range(c.caret, 0)) << c.name;
  }

  // A line move inside a table moves its row.
  show(QStringLiteral("| a |\n|---|\n| 1 |\n| 2 |"), Range(20, 0));
  coordinator.applyFormatCommand(MarkdownFormatCommand::moveLinesUp());
  EXPECT_EQ(view.string(), QStringLiteral("| a |\n| --- |\n| 2 |\n| 1 |"));
  // The caret was on the "2" at 20. Its row now starts at 14, since the delimiter row grew from 5
  // to 7 characters, so the "2" is at 16.
  EXPECT_EQ(view.selectedRange(), Range(16, 0));
}

TEST_F(TableCommandsTest, ReplaceTextIsRefusedByAReadOnlyView) {
  show(QStringLiteral("| a |\n|---|\n"), Range(2, 0));
  view.setEditable(false);
  // The refusal is reported by the return value, so a caller can tell it from an edit that went
  // through.
  EXPECT_FALSE(coordinator.replaceText(Range(0, 1), QStringLiteral("x"), 1));
  coordinator.applyTableCommand(C::insertColumnAfter());
  EXPECT_EQ(view.string(), QStringLiteral("| a |\n|---|\n"));
  EXPECT_FALSE(coordinator.isProgrammaticEdit);
  // In an editable view a column beyond the header's last would be added, as a case of the next
  // test shows. Here the read-only state alone stops it.
  EXPECT_EQ(coordinator.fillMissingTableCells(0, 3, 0), std::nullopt);
}

TEST_F(TableCommandsTest, AClickIntoAMissingCellAddsTheCells) {
  struct Case {
    const char* name;
    qsizetype row, column;
    QString after;
    std::optional<qsizetype> caret;
  };
  // Rows end with a pipe; the last one's is escaped, so it is still open.
  const QString text = QStringLiteral("Intro\n\n| h | i | j |\n|---|---|---|\n| a | b |  \n| c \\|\n\n| d |\n");
  // The third argument of fillMissingTableCells is where the table's first line starts. Rows count
  // from the header as 0 and skip the delimiter row, so "a" is in row 1 and "c" in row 2.
  const qsizetype start = text.indexOf(u'|');
  const qsizetype body = text.indexOf(u"| a");
  const qsizetype open = text.indexOf(u"| c");
  // The caret lands between the two spaces of the requested cell, the last one added. For row 1
  // the new cell goes right after the closing pipe, in front of the trailing spaces, and the caret
  // is 10 past the row's start. The row with "c" needs " |" first, because its only later pipe is
  // escaped, which puts the caret at 9. Row 3 does not exist: the empty line ends the table before
  // "| d |".
  const Case cases[] = {
      {"the third column of a two-cell row", 1, 2,
       QStringLiteral("Intro\n\n| h | i | j |\n|---|---|---|\n| a | b |  |  \n| c \\|\n\n| d |\n"), body + 10},
      {"a row without its closing pipe gets one first", 2, 1,
       QStringLiteral("Intro\n\n| h | i | j |\n|---|---|---|\n| a | b |  \n| c \\| |  |\n\n| d |\n"), open + 9},
      {"two cells after a closing pipe", 0, 4,
       QStringLiteral("Intro\n\n| h | i | j |  |  |\n|---|---|---|\n| a | b |  \n| c \\|\n\n| d |\n"), start + 17},
      {"an existing cell", 1, 1, text, std::nullopt},
      {"a row the table lacks", 3, 0, text, std::nullopt},
  };
  for (const Case& c : cases) {
    // Each case starts from the unchanged text, since the offsets were taken from it.
    show(text, Range(0, 0));
    EXPECT_EQ(coordinator.fillMissingTableCells(c.row, c.column, start), c.caret) << c.name;
    EXPECT_EQ(view.string(), c.after) << c.name;
    if (c.caret) {
      EXPECT_EQ(view.selectedRange(), Range(*c.caret, 0)) << c.name;
    }
  }
  show(text, Range(0, 0));
  EXPECT_EQ(coordinator.fillMissingTableCells(1, 2, start + 1), std::nullopt) << "not a table's line start";
  EXPECT_EQ(view.string(), text);
}

// Adds a copy helper that returns what the clipboard holds afterwards, whether or not the command
// copied something. Each call overwrites the clipboard, so the tests fetch the data again after
// every copy instead of keeping an older pointer.
class TableCopyTest : public TableCommandsTest {
 protected:
  // Copies with the clipboard holding "before"; the clipboard's contents after.
  const QMimeData* copy(MarkdownTableCopyFormat format, bool* copied = nullptr) {
    // A known text goes in first. If the command copies nothing, it is still there, and that can
    // be told apart from an empty copy.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    platform::Pasteboard pasteboard = platform::Pasteboard::general();
    const bool result = coordinator.copyTableAtSelection(format, pasteboard);
    if (copied) *copied = result;
    return pasteboard.contents();
  }
  static QString textOf(const QMimeData* data, const QString& type) { return QString::fromUtf8(data->data(type)); }
};

TEST_F(TableCopyTest, CopiesTheWholeTableInEachFormat) {
  // The table holds one of each awkward thing: an escaped pipe, a comma, quotes, an empty cell and
  // CR LF line ends. The caret at 12 is inside the first cell, just before the escaped pipe.
  const QString table = QStringLiteral("|x \\| y|a,b|\r\n|:-|-:|\r\n|say \"hi\"||\r\n");
  show(QStringLiteral("Text\r\n\r\n") + table, Range(12, 0));
  const QMimeData* data = copy(MarkdownTableCopyFormat::markdown);
  ASSERT_TRUE(data);
  EXPECT_EQ(data->formats(), QStringList{"text/plain"});
  // The copy is tidied and its lines end in LF although the document uses CR LF. The pipe stays
  // escaped because this is still Markdown.
  EXPECT_EQ(data->text(), QStringLiteral("| x \\| y | a,b |\n| :--- | ---: |\n| say \"hi\" |  |\n"));

  data = copy(MarkdownTableCopyFormat::csv);
  EXPECT_EQ(data->formats(), (QStringList{"text/plain", "text/csv"}));
  // The pipe loses its backslash and needs no quotes. The comma forces quotes around "a,b", the
  // inner quotes are doubled, and the empty last cell leaves just the comma before the line end.
  const QString csv = QStringLiteral("x | y,\"a,b\"\n\"say \"\"hi\"\"\",\n");
  EXPECT_EQ(data->text(), csv);
  EXPECT_EQ(textOf(data, QStringLiteral("text/csv")), csv);

  data = copy(MarkdownTableCopyFormat::html);
  EXPECT_EQ(data->formats(),
            (QStringList{"text/rtf", "application/rtf", pasteboardformats::webArchive(), "text/html", "text/plain"}));
  // The alignment comes from the delimiter row and is repeated on every cell, including the empty
  // one, which still gets its own element so that the columns line up.
  const QString html = QStringLiteral(
      "<table><thead><tr><th style=\"text-align: left\">x | y</th><th style=\"text-align: right\">a,b</th></tr>"
      "</thead><tbody><tr><td style=\"text-align: left\">say &quot;hi&quot;</td>"
      "<td style=\"text-align: right\"></td></tr></tbody></table>");
  EXPECT_EQ(textOf(data, QStringLiteral("text/html")), html);
  // The comma stays inside its cell for a plain-text paste.
  EXPECT_EQ(data->text(), QStringLiteral("x | y\ta,b\n\"say \"\"hi\"\"\"\t\n"));
  const QByteArray rtf = data->data(QStringLiteral("text/rtf"));
  EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
  EXPECT_TRUE(rtf.contains("{\\b a,b}"));  // header cells in bold
  const auto archive = nv::testing::PropertyListReader(data->data(pasteboardformats::webArchive())).read();
  ASSERT_TRUE(archive);
  const platform::PropertyList* main = archive->value(QStringLiteral("WebMainResource"));
  ASSERT_TRUE(main && main->value(QStringLiteral("WebResourceData")));
  // The archive holds the same table as the HTML flavour, wrapped as a full document.
  EXPECT_EQ(QString::fromUtf8(main->value(QStringLiteral("WebResourceData"))->data),
            pasteboardformats::wrapDocument(html));
}

TEST_F(TableCopyTest, ImagesInCellsGoIntoTheArchiveAndTheRichText) {
  nv::testing::ImageFiles files;
  const QByteArray bytes = files.png(QStringLiteral("p.png"));
  MarkdownEditorConfiguration configuration = MarkdownEditorConfiguration::defaults();
  configuration.services.images = files.provider;
  // The image provider has to be in place before the copy, because the file's bytes are read
  // through it.
  coordinator.setConfiguration(configuration);
  show(QStringLiteral("| pic |\n|---|\n| ![p](p.png) |\n"), Range(2, 0));
  const QMimeData* data = copy(MarkdownTableCopyFormat::html);
  ASSERT_TRUE(data);
  // The HTML keeps the reference as written; the archive carries the file.
  EXPECT_TRUE(textOf(data, QStringLiteral("text/html")).contains(u"src=\"p.png\""));
  const auto archive = nv::testing::PropertyListReader(data->data(pasteboardformats::webArchive())).read();
  ASSERT_TRUE(archive);
  const platform::PropertyList* resources = archive->value(QStringLiteral("WebSubresources"));
  ASSERT_TRUE(resources);
  ASSERT_EQ(resources->array.size(), 1u);
  // The resource has to be the file's own bytes, not an image encoded again.
  EXPECT_EQ(resources->array[0].value(QStringLiteral("WebResourceData"))->data, bytes);
  EXPECT_EQ(data->data(QStringLiteral("text/rtf")).count("\\pngblip"), 1);
}

// The rich flavours of a table carry its cells' text: no HTML escape in the
// RTF, no raw control character in the HTML.
TEST_F(TableCopyTest, RichFlavoursCarryTheCellsText) {
  // A char16_t array lets the control character stand in the text as it is. The escape takes
  // exactly four digits, so the "d" after it is a letter of its own, and the length below leaves
  // out the closing null.
  static constexpr char16_t kTable[] = u"| a<b | \"q\" |\n|---|---|\n| x>y | [l](http://e.com/a%22b) c\u0007d |\n";
  show(QString::fromUtf16(kTable, std::size(kTable) - 1), Range(2, 0));
  const QMimeData* data = copy(MarkdownTableCopyFormat::html);
  ASSERT_TRUE(data);
  const QByteArray rtf = data->data(QStringLiteral("text/rtf"));
  // The bell character U+0007 comes out as its visible symbol U+2407. Only the link's label is
  // part of the text; its address is checked on the next line, where %22 must not have turned into
  // a quote that would end the field early.
  EXPECT_EQ(nv::testing::rtfText(rtf).toStdString(), "a<b\t\"q\"\nx>y\tl c\u2407d\n") << rtf.constData();
  EXPECT_TRUE(rtf.contains("HYPERLINK \"http://e.com/a%22b\"")) << rtf.constData();
  const QString html = textOf(data, QStringLiteral("text/html"));
  EXPECT_FALSE(html.contains(QChar(0x07))) << html.toStdString();
  EXPECT_TRUE(html.contains(QStringLiteral("c\u2407d"))) << html.toStdString();
}

TEST_F(TableCopyTest, NothingIsCopiedOutsideTheTable) {
  const QString text = QStringLiteral("| a |\n|---|\n\nafter");
  // The first range starts in the table but ends at 17, inside "after"; the second is a caret at
  // 15, below the table. Neither lies wholly inside the table.
  for (const Range selection : {Range(2, 15), Range(15, 0)}) {
    show(text, selection);
    // Starts as true so that the check fails unless the call really reports false.
    bool copied = true;
    const QMimeData* data = copy(MarkdownTableCopyFormat::csv, &copied);
    EXPECT_FALSE(copied);
    EXPECT_EQ(data->text(), QStringLiteral("before"));
  }
  // A header-only table: one CSV line.
  show(text, Range(2, 0));
  EXPECT_EQ(copy(MarkdownTableCopyFormat::csv)->text(), QStringLiteral("a\n"));
}

}  // namespace

}  // namespace nv
