// SPDX-License-Identifier: GPL-3.0-or-later
// Files dragged from another program onto a workspace tab, over the X
// server's drag-and-drop protocol as a file manager's drag comes: an image
// dropped on a table cell lands in that cell and one dropped on a line of
// text lands on a line of its own there, each copied beside the note and
// saved with it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include "App/editorwindow/MarkdownEditorPane.h"
#include "App/shell/WorkspaceContent.h"
#include "App/shell/WorkspaceDocumentPane.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "MarkdownEngine/view/RenderedTable.h"
#include "Platform/window/WindowFrame.h"
#include "tests/App/shell/WorkspaceScreenFixture.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/Xdotool.h"

namespace nv::testing {
namespace {

class WorkspaceDropWindowTest : public WorkspaceScreenTest {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) GTEST_SKIP() << "needs xdotool";
    WorkspaceScreenTest::SetUp();
  }
  void TearDown() override {
    if (source_.state() != QProcess::NotRunning) {
      source_.kill();
      source_.waitForFinished(5000);
    }
    WorkspaceScreenTest::TearDown();
  }

  // The drag source's window, titled `title`, dragging `files` once a button
  // goes down in it; its X id once it shows.
  std::optional<QString> startDragSource(const QString& title, const QStringList& files) {
    source_.start(QStringLiteral(NORVEL_FILE_DRAG_SOURCE), QStringList{title} + files);
    if (!source_.waitForStarted(10000)) return std::nullopt;
    QProcess search;
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                  QStringLiteral("--name"), QStringLiteral("^") + QRegularExpression::escape(title) + u'$'});
    testwait::until([&] { return search.state() == QProcess::NotRunning; }, 30000);
    const QStringList ids = QString::fromLatin1(search.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    if (ids.isEmpty()) return std::nullopt;
    return ids.first();
  }

  // A drag from the middle of the source's window to the screen point `to`,
  // through a few points on the way, as a hand moves; the drop action the
  // target took, as the source reports it.
  QString dragTo(const QString& sourceWindow, QPoint to) {
    const auto move = [](QPoint p) {
      return xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())});
    };
    EXPECT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), sourceWindow, QStringLiteral("80"),
                         QStringLiteral("60")}));
    EXPECT_TRUE(xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
    testwait::run(200);
    const QPoint from(80, 60);
    for (int step = 1; step <= 8; ++step) {
      EXPECT_TRUE(move(from + (to - from) * step / 8));
      testwait::run(60);
    }
    EXPECT_TRUE(move(to + QPoint(1, 0)));
    testwait::run(100);
    EXPECT_TRUE(move(to));
    testwait::run(200);
    EXPECT_TRUE(xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
    testwait::until([&] { return source_.canReadLine(); }, 10000);
    return QString::fromLatin1(source_.readLine()).trimmed();
  }

  QProcess source_;
};

TEST_F(WorkspaceDropWindowTest, AnImageDraggedFromAnotherProgramLandsInTheCellOrLineUnderThePointer) {
  const QString root = folder(QStringLiteral("Trips"));
  const QString note = file(QStringLiteral("Trips/Trip.md"),
                            "# Trip\n\nPack the bags early.\n\n| Day | Place | Cost |\n| --- | --- | --- |\n"
                            "| Mon | Lake | 40 |\n| Tue | Hills | 25 |\n\nend\n");
  const QString photos = folder(QStringLiteral("Photos"));
  QImage red(40, 30, QImage::Format_RGB32);
  red.fill(Qt::red);
  ASSERT_TRUE(red.save(photos + QStringLiteral("/hills.png")));
  ASSERT_TRUE(red.save(photos + QStringLiteral("/bags.png")));

  platform::SceneWindow* tab =
      made(WorkspaceScreen::folderScene(), std::any(root),
           {{WorkspaceScreen::documentKey(), note}, {WorkspaceScreen::initializedKey(), true}});
  ASSERT_TRUE(activate(*tab));
  WorkspaceScreen& screen = screenOf(*tab);
  ASSERT_TRUE(testwait::until([&] {
    return screen.content() && screen.content()->documentPane() &&
           screen.content()->documentPane()->editor().coordinator();
  }));
  NativeTextView& view = *screen.content()->documentPane()->editor().coordinator()->textView();
  // Clear of the drag source's window in the top left corner.
  tab->frame()->move(220, 40);
  tab->frame()->resize(820, 560);
  ASSERT_TRUE(testwait::until([&] { return view.renderedTableAt(view.string().indexOf(u"Hills")).has_value(); }));
  testwait::run(300);

  const struct {
    const char* file;
    const char* at;     // the drop lands at the end of this text
    const char* saved;  // the file holds this once saved
  } drops[] = {
      {"hills.png", "Hills", "| Tue | Hills ![hills](assets/hills.png) | 25 |\n"},
      {"bags.png", "Pack the", "Pack the\n![bags](assets/bags.png)\n bags early.\n"},
  };
  for (const auto& d : drops) {
    SCOPED_TRACE(d.file);
    const std::optional<QString> source =
        startDragSource(QStringLiteral("Drag source"), {photos + u'/' + QString::fromLatin1(d.file)});
    ASSERT_TRUE(source);
    const qsizetype at = view.string().indexOf(QString::fromLatin1(d.at)) + qsizetype(qstrlen(d.at));
    QRectF spot;
    if (const std::optional<RenderedTable> table = view.renderedTableAt(at)) {
      const std::optional<QRectF> cell = view.tableSpotRect(*table, at);
      ASSERT_TRUE(cell);
      spot = *cell;
    } else {
      spot = view.caretRectForLocation(at, platform::Affinity::downstream);
    }
    const QPoint target = view.mapToGlobal(view.widgetFromView(spot.center()).toPoint());
    EXPECT_EQ(dragTo(*source, target), QStringLiteral("copy"));
    EXPECT_TRUE(testwait::until([&] { return contents(note).contains(d.saved); }, 10000)) << contents(note).constData();
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("/assets/") + QString::fromLatin1(d.file)));
    source_.kill();
    source_.waitForFinished(5000);
    testwait::run(300);
  }
  testshot::save(*tab->frame(), QStringLiteral("workspace-drop-image.png"));
}

}  // namespace
}  // namespace nv::testing
