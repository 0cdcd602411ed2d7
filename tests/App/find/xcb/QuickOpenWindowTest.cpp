// SPDX-License-Identifier: GPL-3.0-or-later
// Open Quickly on a real X server over a document window: the shortcut
// brings up the panel with its field focused, typing narrows the list with
// the hit letters in bold, Down and Up move the highlight, a query that
// finds nothing says so, Return opens the highlighted document, and a click
// on the backdrop closes while a click in the panel does not.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <iostream>

#include "App/chrome/QuickOpenAnnouncement.h"
#include "App/find/QuickOpenOverlay.h"
#include "App/find/QuickOpenPanel.h"
#include "App/find/QuickOpenRow.h"
#include "App/shell/WorkspaceCommands.h"
#include "Editor/workspace/QuickOpenModel.h"
#include "Platform/window/CommandTable.h"
#include "Platform/window/WindowFrame.h"
#include "tests/App/editorwindow/EditorScreenFixture.h"
#include "tests/support/WindowInput.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/Xdotool.h"

namespace nv {
namespace {

class QuickOpenWindowTest : public nv::testing::EditorScreenTest {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    EditorScreenTest::SetUp();
    setDocumentAnnouncementRecorder([this](const QString& text) { spoken << text; });
  }
  void TearDown() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    setDocumentAnnouncementRecorder({});
    table.reset();
    EditorScreenTest::TearDown();
  }

  std::unique_ptr<platform::CommandTable> table;
  QStringList spoken;
};

TEST_F(QuickOpenWindowTest, TypeMoveOpenAndCloseWithRealInput) {
  const QString note = write(QStringLiteral("notes/note.md"), "# Note\n\nSome text.\n");
  for (const char* name : {"Planets.md", "Plan for May.md", "Groceries.md", "Reading list.md"})
    write(QStringLiteral("notes/") + QString::fromLatin1(name));
  const QString far = write(QStringLiteral("projects/garden/Planting.md"));
  controller.recent = {far};
  text = QStringLiteral("# Note\n\nSome text.\n");

  EditorScreen* screen = screenFor(note);
  platform::SceneWindow* window = windowFor(screen);
  platform::WindowFrame* frame = window->frame();
  frame->resize(760, 520);
  table = std::make_unique<platform::CommandTable>();
  table->add(std::make_unique<WorkspaceCommands>([](const QString&, const std::any&) {}));
  table->evaluate();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
  ASSERT_TRUE(testwait::until([&] { return !table->needsEvaluation(); }));
  QuickOpenOverlay& overlay = *screen->quickOpenOverlay();
  testing::WindowInput input(*frame);

  // The shortcut: the panel with every document, its field focused.
  input.key(QStringLiteral("ctrl+shift+o"), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_TRUE(testwait::until([&] { return overlay.panel() && overlay.panel()->field()->hasFocus(); }));
  ASSERT_TRUE(testwait::until([&] { return overlay.panel()->rows().size() == 5; }));
  EXPECT_EQ(overlay.panel()->y(), QuickOpenOverlay::panelTop);

  // Typed: narrowed, hit letters in bold; Down and Up move.
  input.type(QStringLiteral("pla"));
  ASSERT_TRUE(testwait::until([&] { return overlay.panel()->rows().size() == 3; }));
  EXPECT_EQ(overlay.panel()->field()->text(), QStringLiteral("pla"));
  for (QuickOpenRow* row : overlay.panel()->rows())
    EXPECT_TRUE(row->title()->text().contains(QStringLiteral("<b>Pla</b>"))) << row->title()->text().toStdString();
  input.key(QStringLiteral("Down"), Qt::Key_Down);
  input.key(QStringLiteral("Down"), Qt::Key_Down);
  input.key(QStringLiteral("Up"), Qt::Key_Up);
  ASSERT_TRUE(testwait::until([&] { return screen->quickOpen()->selection() == 1; }));
  EXPECT_TRUE(overlay.panel()->rows()[1]->isSelected());
  EXPECT_EQ(spoken.size(), 3);
  testwait::run(150);
  testshot::save(*frame, QStringLiteral("quick-open-results.png"));

  // A click in the panel keeps it; a query that finds nothing says so.
  QWidget* panel = overlay.panel();
  input.click(*panel, QPoint(panel->width() - 6, QuickOpenPanel::searchRowHeight / 2));
  EXPECT_TRUE(overlay.isVisible());
  overlay.panel()->field()->setFocus();
  input.type(QStringLiteral("zz"));
  ASSERT_TRUE(testwait::until([&] { return !overlay.panel()->message()->isHidden(); }));
  EXPECT_EQ(overlay.panel()->message()->text(), QStringLiteral("No Matching Documents"));
  testwait::run(150);
  testshot::save(*frame, QStringLiteral("quick-open-no-match.png"));

  // A click on the backdrop closes.
  input.click(overlay, QPoint(20, overlay.height() - 20));
  ASSERT_TRUE(testwait::until([&] { return !overlay.isVisible(); }));
  EXPECT_FALSE(screen->quickOpen()->isVisible());

  // Again: the highlighted document opens on Return.
  input.key(QStringLiteral("ctrl+shift+o"), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_TRUE(testwait::until([&] { return overlay.panel() && overlay.panel()->field()->hasFocus(); }));
  EXPECT_TRUE(overlay.panel()->field()->text().isEmpty());
  input.type(QStringLiteral("planting"));
  ASSERT_TRUE(testwait::until([&] { return overlay.panel()->rows().size() == 1; }));
  EXPECT_EQ(overlay.panel()->rows()[0]->folderLine()->text(), QStringLiteral("~/projects/garden"));
  input.key(QStringLiteral("Return"), Qt::Key_Return);
  ASSERT_TRUE(testwait::until([&] { return !controller.opened.isEmpty(); }));
  EXPECT_EQ(controller.opened, (QList<std::pair<QString, bool>>{{far, true}}));
  EXPECT_FALSE(overlay.isVisible());
  EXPECT_EQ(text, QStringLiteral("# Note\n\nSome text.\n")) << "the palette's typing never reached the text";
}

// A folder large enough to be ranked on a worker, typed into while its
// index is still being built: after each letter the rows are that query's
// ranking, in order, with its hit letters in bold.
TEST_F(QuickOpenWindowTest, TheListFollowsEachLetterInALargeFolder) {
  const QString note = write(QStringLiteral("many/note.md"), "# Note\n");
  for (qsizetype i = 0; i <= QuickOpenModel::rankingOnWorkerFrom; ++i) write(QStringLiteral("many/entry %1.md").arg(i));
  text = QStringLiteral("# Note\n");

  EditorScreen* screen = screenFor(note);
  platform::SceneWindow* window = windowFor(screen);
  platform::WindowFrame* frame = window->frame();
  frame->resize(760, 520);
  table = std::make_unique<platform::CommandTable>();
  table->add(std::make_unique<WorkspaceCommands>([](const QString&, const std::any&) {}));
  table->evaluate();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
  ASSERT_TRUE(testwait::until([&] { return !table->needsEvaluation(); }));
  QuickOpenOverlay& overlay = *screen->quickOpenOverlay();
  QuickOpenModel& model = overlay.model();
  testing::WindowInput input(*frame);

  input.key(QStringLiteral("ctrl+shift+o"), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_TRUE(testwait::until([&] { return overlay.panel() && overlay.panel()->field()->hasFocus(); }));
  const QString query = QStringLiteral("entry 1999");
  for (qsizetype typed = 1; typed <= query.size(); ++typed) {
    const QString prefix = query.left(typed);
    SCOPED_TRACE(prefix.toStdString());
    input.type(query.mid(typed - 1, 1));
    ASSERT_TRUE(testwait::until([&] {
      return overlay.panel()->field()->text() == prefix && model.query() == prefix && !model.isLoading() &&
             !model.isRanking() && overlay.panel()->rows().size() == model.matches().size();
    }));
    const QList<QuickOpenRow*> rows = overlay.panel()->rows();
    ASSERT_FALSE(rows.isEmpty());
    for (qsizetype i = 0; i < rows.size(); ++i) {
      const QuickOpenRanking::Match& match = model.matches()[i];
      EXPECT_EQ(rows[i]->title()->text(), QuickOpenRow::titleMarkup(match.file.name(), match.nameHits));
    }
  }
  EXPECT_EQ(model.matches().first().file.name(), QStringLiteral("entry 1999"));
  testshot::save(*frame, QStringLiteral("quick-open-large-folder.png"));
}

}  // namespace
}  // namespace nv
