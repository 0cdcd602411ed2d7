// SPDX-License-Identifier: GPL-3.0-or-later
// Open Quickly in a document window, end to end: the shortcut opens the
// palette over the editor screen, "Searching…" until the folder's documents
// and the recent ones arrive (each file once, links followed, never the
// document itself), typing narrows with the hit letters in bold, the arrow
// keys move and announce, Return opens through the window's open action, and
// Escape, the backdrop and another window close it.
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "App/chrome/QuickOpenAnnouncement.h"
#include "App/find/QuickOpenOverlay.h"
#include "App/find/QuickOpenPanel.h"
#include "App/find/QuickOpenRow.h"
#include "App/shell/WorkspaceCommands.h"
#include "Editor/workspace/QuickOpenModel.h"
#include "Platform/window/CommandTable.h"
#include "Platform/window/WindowFrame.h"
#include "tests/App/editorwindow/EditorScreenFixture.h"

namespace nv {
namespace {

class QuickOpenPaletteTest : public nv::testing::EditorScreenTest {
 protected:
  void SetUp() override {
    nv::testing::EditorScreenTest::SetUp();
    setDocumentAnnouncementRecorder([this](const QString& text) { spoken << text; });
  }
  void TearDown() override {
    setDocumentAnnouncementRecorder({});
    table.reset();
    nv::testing::EditorScreenTest::TearDown();
  }

  QStringList rows() const {
    QStringList shown;
    for (QuickOpenRow* row : overlay->panel()->rows())
      shown << row->match().file.name() + u'|' + (row->folderLine() ? row->folderLine()->text() : QString());
    return shown;
  }
  void openQuickly() const {
    QTest::keyClick(frame->windowHandle(), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
  }

  std::unique_ptr<platform::CommandTable> table;
  QStringList spoken;
  QuickOpenOverlay* overlay = nullptr;
  platform::WindowFrame* frame = nullptr;
};

TEST_F(QuickOpenPaletteTest, OverADocumentWindow) {
  const QString note = write(QStringLiteral("notes/note.md"));
  const QString a = write(QStringLiteral("notes/a.md"));
  const QString b = write(QStringLiteral("notes/b.MD"));
  write(QStringLiteral("notes/c.markdown"));
  write(QStringLiteral("notes/sub/inner.md"));
  write(QStringLiteral("notes/pic.png"), "png");
  const QString link = QDir(home.path()).filePath(QStringLiteral("notes/link.md"));
  ASSERT_TRUE(QFile::link(a, link));
  const QString gone = write(QStringLiteral("notes/gone.md"));
  QFile::remove(gone);
  const QString plain = write(QStringLiteral("far/x.txt"));
  const QString r = write(QStringLiteral("far/r.md"));
  controller.recent = {gone, plain, r, note, link};

  EditorScreen* screen = screenFor(note);
  platform::SceneWindow* window = windowFor(screen);
  frame = window->frame();
  frame->resize(760, 520);
  table = std::make_unique<platform::CommandTable>();
  table->add(std::make_unique<WorkspaceCommands>([](const QString&, const std::any&) {}));
  ASSERT_TRUE(testwait::until([&] { return !table->needsEvaluation(); }));
  overlay = screen->quickOpenOverlay();

  // The shortcut: "Searching…" up to the moment the rows arrive.
  QStringList shownBeforeRows;
  QObject::connect(screen->quickOpen(), &platform::ObservableObject::didChange, overlay, [&](const QString& property) {
    if (property != QLatin1String("matches") || screen->quickOpen()->matches().isEmpty() || !overlay->panel()) return;
    QuickOpenPanel& panel = *overlay->panel();
    if (panel.rows().isEmpty() && !panel.message()->isHidden()) shownBeforeRows << panel.message()->text();
  });
  openQuickly();
  ASSERT_TRUE(overlay->panel());
  EXPECT_TRUE(overlay->isVisible());
  EXPECT_TRUE(overlay->panel()->field()->hasFocus());
  ASSERT_TRUE(testwait::until([&] { return !screen->quickOpen()->isLoading(); }));
  EXPECT_EQ(shownBeforeRows, QStringList{QStringLiteral("Searching…")});
  EXPECT_EQ(rows(),
            (QStringList{QStringLiteral("a|"), QStringLiteral("b|"), QStringLiteral("c|"), QStringLiteral("r|~/far")}));
  EXPECT_TRUE(overlay->panel()->message()->isHidden());

  // Down and Up move and announce; not past either end.
  QLineEdit* field = overlay->panel()->field();
  QTest::keyClick(field, Qt::Key_Up);
  for (int i = 0; i < 4; ++i) QTest::keyClick(field, Qt::Key_Down);
  QTest::keyClick(field, Qt::Key_Up);
  EXPECT_EQ(spoken,
            (QStringList{QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("r, ~/far"), QStringLiteral("c")}));
  EXPECT_TRUE(overlay->panel()->rows()[2]->isSelected());

  // Typing: nothing for "zz"; "b" narrows to b with its letter in bold.
  QTest::keyClicks(field, QStringLiteral("zz"));
  EXPECT_EQ(overlay->panel()->message()->text(), QStringLiteral("No Matching Documents"));
  EXPECT_FALSE(overlay->panel()->message()->isHidden());
  field->clear();
  QTest::keyClicks(field, QStringLiteral("b"));
  ASSERT_EQ(rows(), QStringList{QStringLiteral("b|")});
  EXPECT_EQ(overlay->panel()->rows()[0]->title()->text(), QuickOpenRow::titleMarkup(QStringLiteral("b"), {0}));
  EXPECT_TRUE(overlay->panel()->rows()[0]->title()->text().contains(QStringLiteral("<b>b</b>")));

  // Return opens the selected document through the window and closes.
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(controller.opened, (QList<std::pair<QString, bool>>{{b, true}}));
  EXPECT_FALSE(overlay->isVisible());
  EXPECT_FALSE(screen->quickOpen()->isVisible());

  // Escape closes; so does the backdrop; the panel does not.
  openQuickly();
  ASSERT_TRUE(overlay->isVisible());
  QTest::keyClick(overlay->panel()->field(), Qt::Key_Escape);
  EXPECT_FALSE(overlay->isVisible());
  openQuickly();
  ASSERT_TRUE(overlay->panel());
  QTest::mouseClick(overlay, Qt::LeftButton, {}, overlay->panel()->geometry().center());
  EXPECT_TRUE(overlay->isVisible());
  QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(10, overlay->height() - 10));
  EXPECT_FALSE(overlay->isVisible());

  // Another window closes it; back again, it stays closed.
  openQuickly();
  ASSERT_TRUE(overlay->isVisible());
  platform::SceneWindow* other = make(QStringLiteral("other"));
  ASSERT_TRUE(activate(*other));
  EXPECT_FALSE(screen->quickOpen()->isVisible());
  ASSERT_TRUE(activate(*window));
  EXPECT_FALSE(overlay->isVisible());
  EXPECT_EQ(controller.opened.size(), 1);
}

}  // namespace
}  // namespace nv
