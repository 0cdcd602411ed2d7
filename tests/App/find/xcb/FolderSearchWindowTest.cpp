// SPDX-License-Identifier: GPL-3.0-or-later
// The folder search on a real X server: the field over the result list in a
// window over a temporary workspace, a word typed with real keys, the hits
// grouped by document with the match marked, and a click on a hit opening
// its document at that line. Screenshots show the list and the opened hit.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <iostream>
#include <memory>

#include "App/appearance/CurrentTheme.h"
#include "App/chrome/ContentUnavailableView.h"
#include "App/find/FolderSearchField.h"
#include "App/find/FolderSearchList.h"
#include "App/find/FolderSearchModel.h"
#include "App/find/FolderSearchResults.h"
#include "App/find/FolderSearchRowDelegate.h"
#include "App/find/FolderSearchRows.h"
#include "App/find/QuickOpenOverlay.h"
#include "App/find/QuickOpenPanel.h"
#include "App/notes/EditorReveals.h"
#include "Editor/workspace/QuickOpenModel.h"
#include "Editor/workspace/Workspace.h"
#include "Editor/workspace/WorkspaceDocument.h"
#include "Editor/workspace/WorkspaceTree.h"
#include "Platform/files/UserDefaults.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/WorkspaceSessionSandbox.h"
#include "tests/support/Xdotool.h"

namespace nv {
namespace {

// How long a search, its rows or a listing may take on a loaded machine:
// the waits end as soon as their condition holds.
constexpr int folderSearchWaitMs = 30000;

// A click at the widget's point through the X server, else a synthetic one.
void folderSearchClick(QWidget& widget, QPoint at) {
  const QPoint global = widget.mapToGlobal(at);
  if (testing::xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()),
                        QString::number(global.y()), QStringLiteral("click"), QStringLiteral("1")})) {
    return;
  }
  std::cerr << "xdotool could not click; sending the click through QTest\n";
  QTest::mouseClick(&widget, Qt::LeftButton, {}, at);
}

class FolderSearchWindowTest : public nv::testing::WorkspaceSessionSandbox {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    WorkspaceSessionSandbox::SetUp();
    put(QStringLiteral("Plan.md"), "# Plan\n\nThe plan for the spring garden.\n");
    put(QStringLiteral("notes/Meeting.md"),
        "Agenda\n- review the plan\n- budget\nWe agreed the plan needs a longer look at the beds along the "
        "north fence, which get too little sun for the tomatoes we planned there last year.\n");
    put(QStringLiteral("archive/2023/Old ideas.md"), "nothing to see\nan old planting plan\n");
    put(QStringLiteral("Other.md"), "no match here\n");
    session = std::make_unique<WorkspaceSession>(path(QStringLiteral("ws")), WorkspaceFileOperations(), false);
    model = std::make_unique<FolderSearchModel>(*session, reveals);
    suite = platform::UserDefaults::inMemory();
    theme = std::make_unique<CurrentTheme>(suite.get());

    window = std::make_unique<QWidget>();
    window->setWindowTitle(QStringLiteral("Folder search"));
    auto* column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(0);
    field = new FolderSearchField(*model, theme.get(), window.get());
    results = new FolderSearchResults(*model, theme.get(), window.get());
    column->addWidget(field);
    column->addWidget(results, 1);
    window->setGeometry(80, 80, 300, 520);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
  void TearDown() override {
    window.reset();
    model.reset();
    WorkspaceSessionSandbox::TearDown();
  }

  void put(const QString& relative, const QByteArray& bytes) {
    const QString file = path(QStringLiteral("ws/")) + relative;
    QDir().mkpath(QFileInfo(file).path());
    write(file, bytes);
  }

  const FolderSearchFile* row(const QString& relativePath) const {
    for (const FolderSearchFile& file : results->rows().files())
      if (file.file.file.relativePath == relativePath) return &file;
    return nullptr;
  }

  // Where a document's row (line -1) or a hit's row is drawn in the list's
  // viewport, once laid out; empty while not.
  QRect drawn(const QString& relativePath, qsizetype line = -1) const {
    FolderSearchRows& rows = results->rows();
    int at = rows.rowOfHit(relativePath, line);
    if (line < 0) {
      for (qsizetype file = 0; file < rows.files().size(); ++file)
        if (rows.files()[file].file.file.relativePath == relativePath) at = rows.rowOf({file, -1});
    }
    return at < 0 ? QRect() : results->list()->visualRect(rows.index(at));
  }

  EditorReveals reveals;
  std::unique_ptr<FolderSearchModel> model;
  std::unique_ptr<platform::UserDefaults> suite;
  std::unique_ptr<CurrentTheme> theme;
  std::unique_ptr<QWidget> window;
  FolderSearchField* field = nullptr;
  FolderSearchResults* results = nullptr;
};

TEST_F(FolderSearchWindowTest, TypedWordListsGroupedHitsAndAClickOpensTheLine) {
  testshot::save(*window, QStringLiteral("FolderSearchEmpty.png"));
  // A click on the field's background, left of the text, focuses the text.
  folderSearchClick(*field, QPoint(16, field->height() / 2));
  ASSERT_TRUE(testwait::until([&] { return field->isFocused(); }));
  if (!testing::xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("--"),
                         QStringLiteral("plan")})) {
    std::cerr << "xdotool could not type; sending the keys through QTest\n";
    QTest::keyClicks(field->textField(), QStringLiteral("plan"));
  }
  ASSERT_TRUE(testwait::until([&] { return model->query() == u"plan"; }));
  EXPECT_FALSE(field->clearButton()->isHidden());
  ASSERT_TRUE(testwait::until([&] { return !model->isSearching(); }, folderSearchWaitMs));
  ASSERT_EQ(results->rows().files().size(), 3);
  EXPECT_EQ(results->summary(), QStringLiteral("5 results in 3 documents"));
  const FolderSearchFile* meeting = row(QStringLiteral("notes/Meeting.md"));
  ASSERT_NE(meeting, nullptr);
  ASSERT_EQ(meeting->file.hits.size(), 2);
  FolderSearchList& list = *results->list();
  const QModelIndex longLine = results->rows().index(results->rows().rowOfHit(QStringLiteral("notes/Meeting.md"), 3));
  // The long line wraps onto its two lines, the short one keeps to one.
  EXPECT_EQ(list.rowDelegate().lineCount(longLine), 2);
  EXPECT_EQ(list.rowDelegate().lineCount(
                results->rows().index(results->rows().rowOfHit(QStringLiteral("notes/Meeting.md"), 1))),
            1);
  ASSERT_TRUE(
      testwait::until([&] { return results->isComplete() && drawn(QStringLiteral("notes/Meeting.md"), 3).isValid(); },
                      folderSearchWaitMs));
  testshot::save(*window, QStringLiteral("FolderSearchResults.png"));

  // A click on the long line's drawn row opens its document at that line.
  const QRect second = drawn(QStringLiteral("notes/Meeting.md"), 3);
  // Its tool tip names the line, counted from 1.
  QHelpEvent tip(QEvent::ToolTip, second.center(), list.viewport()->mapToGlobal(second.center()));
  QCoreApplication::sendEvent(list.viewport(), &tip);
  EXPECT_EQ(QToolTip::text(), QStringLiteral("Line 4"));
  QToolTip::hideText();
  folderSearchClick(*list.viewport(), QPoint(60, second.center().y()));
  const QString url = session->tree().root() + QStringLiteral("/notes/Meeting.md");
  ASSERT_TRUE(
      testwait::until([&] { return session->document() && session->document()->url() == url; }, folderSearchWaitMs));
  EXPECT_EQ(reveals.pending(url), EditorReveal::find(QStringLiteral("plan"), 3));
  EXPECT_TRUE(session->tree().isExpanded(session->tree().root() + QStringLiteral("/notes")));
  // The click left the focus where it was.
  EXPECT_FALSE(list.hasFocus());

  // The row folds away with a click on its label.
  const FolderSearchFile* plan = row(QStringLiteral("Plan.md"));
  ASSERT_NE(plan, nullptr);
  folderSearchClick(*list.viewport(), QPoint(60, drawn(QStringLiteral("Plan.md")).center().y()));
  ASSERT_TRUE(testwait::until([&] { return !plan->isExpanded; }));
  EXPECT_FALSE(drawn(QStringLiteral("Plan.md"), 0).isValid());
  testshot::save(*window, QStringLiteral("FolderSearchFolded.png"));

  // Escape clears, a second Escape leaves the field.
  field->textField()->setFocus();
  ASSERT_TRUE(testwait::until([&] { return field->isFocused(); }));
  testing::xdotool({QStringLiteral("key"), QStringLiteral("Escape")}) ||
      (QTest::keyClick(field->textField(), Qt::Key_Escape), true);
  ASSERT_TRUE(testwait::until([&] { return model->query().isEmpty(); }));
  testing::xdotool({QStringLiteral("key"), QStringLiteral("Escape")}) ||
      (QTest::keyClick(field->textField(), Qt::Key_Escape), true);
  ASSERT_TRUE(testwait::until([&] { return !field->isFocused(); }));

  // A word found nowhere shows the placeholder over the list.
  model->setQuery(QStringLiteral("zebra"));
  ASSERT_TRUE(testwait::until([&] { return !model->isSearching(); }, folderSearchWaitMs));
  ASSERT_NE(results->placeholder(), nullptr);
  EXPECT_TRUE(results->placeholder()->isVisible());
  testshot::save(*window, QStringLiteral("FolderSearchNoResults.png"));
}

// The keyboard reaches the rows: Tab from the field into the list, the
// arrows from row to row, ← folds a document, Return opens a hit.
TEST_F(FolderSearchWindowTest, KeysMoveThroughTheRowsAndReturnOpensAHit) {
  model->setQuery(QStringLiteral("plan"));
  ASSERT_TRUE(testwait::until([&] { return !model->isSearching() && results->isComplete(); }, folderSearchWaitMs));
  FolderSearchList& list = *results->list();
  FolderSearchRows& rows = results->rows();
  field->textField()->setFocus();
  ASSERT_TRUE(testwait::until([&] { return field->isFocused(); }));
  const auto key = [](const char* name) {
    ASSERT_TRUE(testing::xdotool({QStringLiteral("key"), QString::fromLatin1(name)})) << "xdotool cannot press keys";
  };
  key("Tab");
  ASSERT_TRUE(testwait::until([&] { return list.hasFocus(); }));
  // The keyboard starts on the first row.
  ASSERT_TRUE(testwait::until([&] { return list.currentIndex().row() == 0; }));
  // The first document's row, its hit, the second document's row, its first hit.
  for (int down = 0; down < 3; ++down) key("Down");
  ASSERT_TRUE(testwait::until([&] { return list.currentIndex().row() == 3; }));
  const FolderSearchRows::Place place = rows.placeAt(3);
  ASSERT_FALSE(place.isFile());
  const WorkspaceSearch::FileResult& second = rows.files()[place.file].file;
  testshot::save(*window, QStringLiteral("FolderSearchKeyboard.png"));
  key("Return");
  const QString url = second.file.url;
  ASSERT_TRUE(
      testwait::until([&] { return session->document() && session->document()->url() == url; }, folderSearchWaitMs));
  EXPECT_EQ(reveals.pending(url), EditorReveal::find(QStringLiteral("plan"), int(second.hits[0].line)));

  // ← goes from the hit to its document, a second ← folds it, → unfolds it.
  list.setFocus();
  ASSERT_TRUE(testwait::until([&] { return list.hasFocus(); }));
  key("Left");
  ASSERT_TRUE(testwait::until([&] { return list.currentIndex().row() == 2; }));
  key("Left");
  ASSERT_TRUE(testwait::until([&] { return !rows.files()[place.file].isExpanded; }));
  EXPECT_EQ(rows.rowCount(), 5 + 3 - second.hits.size());
  key("Right");
  ASSERT_TRUE(testwait::until([&] { return rows.files()[place.file].isExpanded; }));
}

// A long result in the real window: the wheel scrolls the drawn rows, and a
// click on a hit far down the list opens that hit.
TEST_F(FolderSearchWindowTest, TheWheelScrollsALongResultAndAClickFarDownOpensIt) {
  for (int i = 0; i < 400; ++i)
    put(QStringLiteral("garden/Bed %1.md").arg(i, 3, 10, QChar(u'0')), "# Bed\n\nPlant the beans here.\n");
  model->setQuery(QStringLiteral("beans"));
  ASSERT_TRUE(testwait::until([&] { return !model->isSearching() && results->isComplete(); }, folderSearchWaitMs));
  EXPECT_EQ(results->summary(), QStringLiteral("400 results in 400 documents"));
  FolderSearchList& list = *results->list();
  QScrollBar* bar = list.verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);

  const QPoint middle = list.viewport()->mapToGlobal(list.viewport()->rect().center());
  ASSERT_TRUE(testing::xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(middle.x()),
                                QString::number(middle.y()), QStringLiteral("click"), QStringLiteral("--repeat"),
                                QStringLiteral("30"), QStringLiteral("5")}))
      << "xdotool cannot scroll";
  // Some thirty notches, each a few rows down.
  ASSERT_TRUE(testwait::until([&] { return bar->value() >= 600; })) << bar->value() << " of " << bar->maximum();
  testwait::run(100);
  testshot::save(*window, QStringLiteral("FolderSearchScrolled.png"));

  // The first hit wholly in view below the middle.
  QModelIndex hit;
  for (int y = list.viewport()->height() / 2; y < list.viewport()->height() && !hit.isValid(); y += 4) {
    const QModelIndex at = list.indexAt(QPoint(60, y));
    if (at.isValid() && !results->rows().placeAt(at.row()).isFile() &&
        list.viewport()->rect().contains(list.visualRect(at)))
      hit = at;
  }
  ASSERT_TRUE(hit.isValid());
  const FolderSearchRows::Place place = results->rows().placeAt(hit.row());
  ASSERT_GT(place.file, 10);
  const QString url = results->rows().files()[place.file].file.file.url;
  folderSearchClick(*list.viewport(), QPoint(60, list.visualRect(hit).center().y()));
  ASSERT_TRUE(
      testwait::until([&] { return session->document() && session->document()->url() == url; }, folderSearchWaitMs));
  EXPECT_EQ(reveals.pending(url), EditorReveal::find(QStringLiteral("beans"), 2));
}

// Open Quickly during a folder search over a few thousand notes: its panel
// shows at the next turn of the event loop and its list arrives, while the
// search's rows are still coming in slices.
TEST_F(FolderSearchWindowTest, OpenQuicklyDuringASearchOfThousandsOfNotesShowsAtOnce) {
  for (int i = 0; i < 3000; ++i) {
    put(QStringLiteral("notes %1/Orchard note %2.md").arg(i % 30).arg(i),
        QByteArray("# Note\n\nThe orchard in spring, row ") + QByteArray::number(i) + "\nand the orchard again\n");
  }
  const QString root = session->tree().root();
  QuickOpenModel quickOpen([root] { return Workspace::documents(root, 20000); }, [](const QString&) {});
  QuickOpenOverlay overlay(quickOpen, *window, theme.get());
  folderSearchClick(*field, QPoint(16, field->height() / 2));
  ASSERT_TRUE(testwait::until([&] { return field->isFocused(); }));
  if (!testing::xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("--"),
                         QStringLiteral("orchard")})) {
    QTest::keyClicks(field->textField(), QStringLiteral("orchard"));
  }
  // The search is under way: its first hits are in.
  ASSERT_TRUE(testwait::until([&] { return !model->result().files.isEmpty(); }, folderSearchWaitMs));
  const bool searching = model->isSearching() || !results->isComplete();
  quickOpen.show();
  QCoreApplication::processEvents();
  ASSERT_NE(overlay.panel(), nullptr);
  EXPECT_TRUE(overlay.panel()->isVisible());
  ASSERT_TRUE(
      testwait::until([&] { return !quickOpen.isLoading() && !quickOpen.matches().isEmpty(); }, folderSearchWaitMs));
  testshot::save(*window, QStringLiteral("FolderSearchWithOpenQuickly.png"));
  if (!searching) std::cerr << "the search had ended before Open Quickly was shown\n";
  // The search ends at its hit limit, its summary whole at the sidebar's width.
  ASSERT_TRUE(testwait::until([&] { return !model->isSearching(); }, folderSearchWaitMs));
  EXPECT_TRUE(model->result().isTruncated);
  EXPECT_TRUE(results->summary().endsWith(QStringLiteral(" +")));
  QLabel* summary = results->summaryLabel();
  ASSERT_TRUE(testwait::until([&] {
    const QRect needed =
        summary->fontMetrics().boundingRect(summary->contentsRect(), Qt::TextWordWrap, summary->text());
    return needed.height() <= summary->contentsRect().height() && needed.width() <= summary->contentsRect().width();
  }));
}

}  // namespace
}  // namespace nv
