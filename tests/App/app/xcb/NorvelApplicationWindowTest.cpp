// SPDX-License-Identifier: GPL-3.0-or-later
// The application started as the executable starts it, on an X server: the
// first launch shows the default folder in a workspace window whose frame
// is exposed and drawn, with the welcome documents in the sidebar and the
// welcome note in the editor, and its Plugins menu tells a user plugin named
// as an official one apart; the sidebar and divider keys each do their
// own thing; the About box names the version beside the application icon;
// a folder-search hit opens its note scrolled to that very match, selected.
#include <QApplication>
#include <QDirIterator>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include "App/editorwindow/MarkdownEditorPane.h"
#include "App/find/FindModel.h"
#include "App/find/FolderSearchField.h"
#include "App/find/FolderSearchList.h"
#include "App/find/FolderSearchModel.h"
#include "App/find/FolderSearchResults.h"
#include "App/find/FolderSearchRows.h"
#include "App/plugincontrol/PluginController.h"
#include "App/shell/WorkspaceContent.h"
#include "App/shell/WorkspaceDocumentPane.h"
#include "Editor/workspace/WorkspaceDocument.h"
#include "Editor/workspaceui/WorkspaceOutlineModel.h"
#include "Editor/workspaceui/WorkspaceSidebar.h"
#include "Editor/workspaceui/WorkspaceSidebarController.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/view/ClampedScrollView.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "tests/App/app/NorvelApplicationFixture.h"
#include "tests/support/ScriptPackageFolder.h"
#include "tests/support/WindowInput.h"
#include "tests/support/WindowScreenshot.h"

namespace nv::testing {
namespace {

// Drives the started application through its windows and compares what its widgets then show. A
// test prepares its folder, calls start, waits for the workspace window on that folder and lets
// the frame be exposed before sending input through WindowInput. The application answers from its
// event loop, so results are polled with testwait::until and not read straight after a click or
// key. Screenshots are saved along the way but not compared with stored pictures.
class NorvelApplicationWindowTest : public NorvelApplicationTest {
 protected:
  // The skip returns before the base class sets anything up, and GoogleTest then leaves out the
  // test body.
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    NorvelApplicationTest::SetUp();
  }

  // Whether the picture holds more than one colour.
  static bool isDrawn(const QImage& image) {
    // A null image has no pixel at 0, 0 to compare with.
    if (image.isNull()) return false;
    const QRgb first = image.pixel(0, 0);
    // Looks at each third pixel of each third row and stops at the first difference. A flat image
    // of 1180 by 760 costs 394 × 254 = 100,076 reads.
    for (int y = 0; y < image.height(); y += 3) {
      for (int x = 0; x < image.width(); x += 3) {
        if (image.pixel(x, y) != first) return true;
      }
    }
    return false;
  }
};

TEST_F(NorvelApplicationWindowTest, FirstLaunchShowsTheWelcomeNoteOfTheDefaultFolder) {
  start();
  const auto entry = waitForWorkspace(defaultFolder());
  ASSERT_TRUE(entry) << "no workspace window on " << defaultFolder().toStdString();
  platform::WindowFrame* frame = entry->window->frame();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
  EXPECT_EQ(frame->size(), QSize(1180, 760));

  expectDefaultFolderShown(entry);

  // grabWindow reads what the X server holds for the window, so painting needs time to get there
  // first.
  testwait::run(200);
  const QImage grab = frame->screen()->grabWindow(frame->winId()).toImage();
  EXPECT_TRUE(isDrawn(grab)) << "the frame is one flat colour";
  testshot::save(*frame, QStringLiteral("norvel-first-launch.png"));

  // A user plugin named as an offered official one: the menu bar's Plugins
  // menu tells the two apart by the user plugin's id.
  QTemporaryDir packages;
  // The adjacent raw strings join into one JSON manifest. Its name equals that of the official
  // plugin, so the id alone can tell the two apart.
  const PluginPackage twin =
      writeScriptPackage(packages.filePath(QStringLiteral("twin.norvelplug")),
                         R"({"format":1,"api":1,"id":"org.example.twin","version":"1.0.0","name":"Insert Template…",)"
                         R"("scope":"selection"})",
                         "function run(s){ return {kind: \"noop\"}; }\n");
  PluginController::shared().install(twin, false, nullptr);
  // The commands are evaluated again after the install and before the menu is read.
  app().commands().evaluate();
  // Compares the whole list, so order counts as well: the user plugin comes first with its id in
  // brackets, and the official one keeps its bare name.
  EXPECT_EQ(itemTitles(menu(app(), *entry->window, QStringLiteral("Plugins"))),
            (QStringList{"Insert Template… (org.example.twin)", "Check Markdown…", "Insert Template…",
                         "Chinese Typography…", "Cancel Plugin Command", "Manage Plugins…"}));
}

TEST_F(NorvelApplicationWindowTest, TheSidebarAndTheDividerKeysEachDoTheirOwnThing) {
  const QString folder = makeFolder(QStringLiteral("Notes"), {QStringLiteral("a.md")});
  start({folder});
  const auto entry = waitForWorkspace(folder);
  ASSERT_TRUE(entry);
  platform::WindowFrame* frame = entry->window->frame();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
  WorkspaceContent* content = workspaceContent(entry->window);
  ASSERT_TRUE(content);
  ASSERT_TRUE(entry->session->open(folder + QStringLiteral("/a.md"), true));
  // Waits for the file's own text, which holds no "---", so a divider seen later can only come
  // from the key.
  ASSERT_TRUE(testwait::until([&] { return editorText(entry->window) == QStringLiteral("# a.md\n"); }))
      << editorText(entry->window).value_or(QString()).toStdString();
  MarkdownEditorPane& pane = content->documentPane()->editor();
  ASSERT_TRUE(testwait::until([&] { return pane.coordinator() && pane.coordinator()->textView(); }));
  NativeTextView& view = *pane.coordinator()->textView();
  view.setFocus();
  // An empty range at the end is a caret: for "# a.md\n" it is {7, 0}, on the line after the
  // heading.
  view.setSelectedRange({view.textStorage().string().size(), 0});

  WindowInput input(*frame);
  // The two chords differ only in their second modifier, Alt or Super, so one could be taken for
  // the other.
  input.key(QStringLiteral("ctrl+alt+s"), Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_TRUE(testwait::until([&] { return editorText(entry->window)->contains(QStringLiteral("---")); }))
      << editorText(entry->window)->toStdString();
  // The divider key must leave the sidebar alone.
  EXPECT_TRUE(content->sidebarColumn()->isVisible());

  // Qt reports the Super key as MetaModifier on X11.
  input.key(QStringLiteral("ctrl+super+s"), Qt::Key_S, Qt::ControlModifier | Qt::MetaModifier);
  EXPECT_TRUE(testwait::until([&] { return !content->sidebarColumn()->isVisible(); }));
  testshot::save(*frame, QStringLiteral("norvel-sidebar-hidden-by-key.png"));
}

TEST_F(NorvelApplicationWindowTest, TheAboutBoxNamesTheVersionBesideTheApplicationIcon) {
  start({makeFolder(QStringLiteral("Notes"), {QStringLiteral("a.md")})});
  const auto entry = waitForWorkspace(makeFolder(QStringLiteral("Notes"), {}));
  ASSERT_TRUE(entry);
  platform::WindowFrame* frame = entry->window->frame();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
  // With the widget dialogs installed, the About box is a QMessageBox that can be found among the
  // top-level widgets. The implementation they replace is kept and installed again at the end.
  const auto previous = platform::Dialogs::install(std::make_unique<platform::WidgetDialogs>());
  app().commands().evaluate();
  QMenuBar* bar = app().commands().menuBar(frame);
  QMenu* help = menu(app(), *entry->window, QStringLiteral("Help"));
  ASSERT_TRUE(bar && help);

  WindowInput input(*frame);
  // The menu's own action stands for its title in the bar; actionGeometry is in the bar's
  // coordinates, as the click is.
  input.click(*bar, bar->actionGeometry(help->menuAction()).center());
  // The item is clicked only once the menu is up, when its geometry matches what is on screen.
  ASSERT_TRUE(testwait::until([&] { return help->isVisible(); }));
  QAction* about = item(help, QStringLiteral("About Norvel"));
  ASSERT_TRUE(about);
  input.click(*help, help->actionGeometry(about).center());
  QMessageBox* box = nullptr;
  // The box appears some time after the click, so the top-level widgets are searched anew at each
  // poll.
  ASSERT_TRUE(testwait::until([&] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* shown = qobject_cast<QMessageBox*>(widget); shown && shown->isVisible()) box = shown;
    }
    return box != nullptr;
  }));
  const QString version = QCoreApplication::applicationVersion();
  // An empty version would leave the same gap in the expected text below, and the comparison could
  // still hold.
  EXPECT_FALSE(version.isEmpty());
  // The version and the build, as the updates section shows them.
  EXPECT_EQ(box->informativeText(), QStringLiteral("Norvel %1 (1), a Markdown editor.").arg(version));
  EXPECT_EQ(box->icon(), QMessageBox::NoIcon) << "a standard icon in place of the application's";
  // QImage compares images of different formats as unequal, so both sides are converted to the
  // same one.
  const QImage shown = box->iconPixmap().toImage().convertToFormat(QImage::Format_ARGB32);
  // Asks for the icon at the box's logical size and pixel ratio: a pixmap of 128 pixels at ratio 2
  // is requested as 64 at ratio 2, which gives 128 pixels again.
  const QImage expected = QApplication::windowIcon()
                              .pixmap(box->iconPixmap().deviceIndependentSize().toSize(), box->devicePixelRatio())
                              .toImage()
                              .convertToFormat(QImage::Format_ARGB32);
  // Two null images would compare equal.
  EXPECT_FALSE(expected.isNull());
  EXPECT_EQ(shown, expected);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
  testshot::save(*box, QStringLiteral("norvel-about.png"));
  box->close();
  platform::Dialogs::install(std::move(const_cast<std::unique_ptr<platform::Dialogs>&>(previous)));
}

TEST_F(NorvelApplicationWindowTest, AFolderSearchHitOpensItsNoteScrolledToThatMatchSelected) {
  const QString folder = makeFolder(QStringLiteral("Notes"), {QStringLiteral("a.md")});
  QString note;
  for (int line = 0; line < 240; ++line) {
    if (line == 150) {
      note += QStringLiteral("Here a needle, and a second needle.\n");
    } else if (line == 200) {
      note += QStringLiteral("The last needle.\n");
    } else {
      note += QStringLiteral("Line %1 of hay.\n").arg(line);
    }
  }
  QFile file(folder + QStringLiteral("/Haystack.md"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(note.toUtf8());
  // The note must be complete on disk before the application starts and searches the folder.
  file.close();
  start({folder});
  const auto entry = waitForWorkspace(folder);
  ASSERT_TRUE(entry);
  platform::WindowFrame* frame = entry->window->frame();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
  WorkspaceContent* content = workspaceContent(entry->window);
  ASSERT_TRUE(content && content->searchField() && content->searchResults());

  WindowInput input(*frame);
  FolderSearchField& field = *content->searchField();
  input.click(field, QPoint(field.width() / 2, field.height() / 2));
  ASSERT_TRUE(testwait::until([&] { return field.isFocused(); }));
  input.type(QStringLiteral("needle"));
  // Both conditions are needed: no search is running before the typing begins either, so the query
  // must first have become the full word.
  ASSERT_TRUE(
      testwait::until([&] { return content->search().query() == u"needle" && !content->search().isSearching(); }));
  // The drawn row of the hit on line 151.
  FolderSearchList& list = *content->searchResults()->list();
  QRect hit;
  // rowOfHit takes the line counted from zero and gives a negative number while the hit has no
  // row. The rectangle is worked out at each poll, as the rows can still move, and its centre must
  // lie in the viewport to be clicked.
  ASSERT_TRUE(testwait::until([&] {
    const int row = content->searchResults()->rows().rowOfHit(QStringLiteral("Haystack.md"), 150);
    hit = row < 0 ? QRect() : list.visualRect(list.model()->index(row, 0));
    return hit.isValid() && list.viewport()->rect().contains(hit.center());
  }));
  // The list counts the lines that hold the text; the find bar below counts every match.
  EXPECT_EQ(content->searchResults()->summary(), QStringLiteral("2 results in 1 document"));
  // Clicks 40 pixels in from the row's left edge, at half its height.
  input.click(*list.viewport(), QPoint(hit.left() + 40, hit.center().y()));

  ASSERT_TRUE(testwait::until([&] {
    return entry->session->document() && entry->session->document()->url().endsWith(QStringLiteral("/Haystack.md"));
  }));
  WorkspaceDocumentPane* pane = content->documentPane();
  ASSERT_TRUE(pane);
  MarkdownEditorPane& editor = pane->editor();
  const qsizetype first = note.indexOf(QStringLiteral("needle"));
  ASSERT_TRUE(testwait::until(
      [&] {
        // The coordinator, its view and the find model may not exist yet, so each is tested at
        // each poll. The document being open is not enough: the view must hold the whole note and
        // the find model must have counted.
        NativeTextView* view = editor.coordinator() ? editor.coordinator()->textView() : nullptr;
        return view && view->string() == note && editor.inputs().find && editor.inputs().find->count() > 0;
      },
      10000));
  // Leaves time for the scroll to the match to settle before positions are measured.
  testwait::run(300);
  NativeTextView& view = *editor.coordinator()->textView();
  // The length is that of "needle".
  EXPECT_EQ(view.selectedRange(), platform::Range(first, 6)) << "the hit's match is not selected";
  // Lays out the match's range first, so that the segments asked for next have a geometry.
  view.layoutManager().ensureLayout(platform::Range(first, 6));
  std::optional<QRectF> match;
  view.layoutManager().enumerateSegments(platform::Range(first, 6), platform::LayoutManager::SegmentType::standard, {},
                                         [&](platform::Range, QRectF segment, qreal) {
                                           // Segments are relative to the text container; adding
                                           // its origin gives view coordinates. Returning false
                                           // ends the enumeration after the first segment, enough
                                           // for a word on one line.
                                           match = segment.translated(view.textContainerOrigin());
                                           return false;
                                         });
  ASSERT_TRUE(match);
  // Goes from view to widget to screen coordinates. The viewport is mapped to the screen as well,
  // so the two rectangles can be compared.
  const QRectF inView = view.widgetFromView(*match);
  const QRect shown(view.mapToGlobal(inView.topLeft().toPoint()), inView.size().toSize());
  QWidget* clip = editor.scrollView()->viewport();
  const QRect visible(clip->mapToGlobal(QPoint(0, 0)), clip->size());
  // The whole match must be inside: one cut off at an edge fails.
  EXPECT_TRUE(visible.contains(shown)) << "the match at y " << shown.y() << " lies outside the visible " << visible.y()
                                       << " to " << visible.bottom();
  ASSERT_TRUE(editor.inputs().find);
  // All three matches count here, against two lines in the results list. Index 0 is the first of
  // them, the one that the clicked row stands for.
  EXPECT_EQ(editor.inputs().find->count(), 3);
  EXPECT_EQ(editor.inputs().find->index(), 0);
  testshot::save(*frame, QStringLiteral("norvel-folder-search-hit-revealed.png"));
}

}  // namespace
}  // namespace nv::testing
