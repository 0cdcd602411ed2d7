// SPDX-License-Identifier: GPL-3.0-or-later
// Images pasted with Ctrl+V into a focused editor pane and chosen through its
// styles bar; an untitled document window asking to be saved first, whose
// "Save…" reaches the window's Save.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QRegularExpression>
#include <QTest>

#include "App/documents/DocumentFile.h"
#include "App/editorwindow/EditorScreen.h"
#include "App/editorwindow/MarkdownEditorPane.h"
#include "App/editorwindow/StylesBar.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "tests/App/shell/DocumentWindowsFixture.h"
#include "tests/support/EditorPaneHost.h"

namespace nv {
namespace {

// Sends real key presses and button clicks to live editor panes and follows the result into the
// text and onto the disk. Pictures are written to temporary folders and put on the clipboard,
// which takes ownership of the mime data built here. One fixture hosts a pane over a saved note;
// the other test opens an untitled document through the controller and answers its sheet. Because
// the text changes in later turns, the tests wait for it, and the clipboard, shared by the whole
// process, is emptied afterwards.
QMimeData* fileMime(const QString& path) {
  auto* mime = new QMimeData;
  mime->setUrls({QUrl::fromLocalFile(path)});
  return mime;
}

// Writes a real, decodable PNG. The folder is made first because QImage::save doesn't create
// missing folders; for "pics/inside.png" that is "pics". Returns false if either step fails, so
// callers assert on it.
bool writePicture(const QString& path) {
  QImage picture(6, 6, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  return QDir().mkpath(platform::paths::deletingLastComponent(path)) && picture.save(path, "PNG");
}

class ImagePasteTest : public testing::SceneWindowTest {
 protected:
  void TearDown() override {
    QApplication::clipboard()->clear();
    SceneWindowTest::TearDown();
  }

  // The pane for Note.md in a key window, its editor focused.
  NativeTextView* showEditor() {
    window = make(QStringLiteral("Note.md"), QStringLiteral("Norvel.document"));
    pane = new MarkdownEditorPane(host.inputs(), {host.standard.get(), host.look.get()});
    window->setContentWidget(pane);
    if (!activate(*window)) return nullptr;
    // The pane may not have its coordinator yet, so the pointer is tested on each round before it
    // is used.
    if (!testwait::until([&] { return pane->coordinator() && pane->coordinator()->didInitialFormatting; }))
      return nullptr;
    NativeTextView* view = pane->coordinator()->textView();
    view->setFocus();
    return testwait::until([&] { return view->hasFocus(); }) ? view : nullptr;
  }
  QString inFolder(const QString& name) const { return QDir(host.folder.path()).filePath(name); }

  testing::ScriptedDialogsScope dialogs;
  testing::EditorPaneHost host;
  // Lies outside the note's folder, so pictures from here have to be copied before they can be
  // linked.
  QTemporaryDir elsewhere;
  platform::SceneWindow* window = nullptr;
  MarkdownEditorPane* pane = nullptr;
};

TEST_F(ImagePasteTest, CtrlVInsertsReferencesAndStoresWhatLiesOutside) {
  NativeTextView* view = showEditor();
  ASSERT_TRUE(view);
  const QString inside = inFolder(QStringLiteral("pics/inside.png"));
  const QString outside = QDir(elsewhere.path()).filePath(QStringLiteral("outside.png"));
  ASSERT_TRUE(writePicture(inside) && writePicture(outside));

  // A file in the note's folder is linked where it is.
  QApplication::clipboard()->setMimeData(fileMime(inside));
  QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
  ASSERT_TRUE(testwait::until([&] { return host.text.contains(QStringLiteral("![inside](pics/inside.png)")); }))
      << host.text.toStdString();
  // Has to be checked before the next paste, which creates that folder.
  EXPECT_FALSE(QFile::exists(inFolder(QStringLiteral("assets"))));

  // One from elsewhere is copied into "assets".
  QApplication::clipboard()->setMimeData(fileMime(outside));
  QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
  ASSERT_TRUE(testwait::until([&] { return host.text.contains(QStringLiteral("![outside](assets/outside.png)")); }))
      << host.text.toStdString();
  EXPECT_TRUE(QFile::exists(inFolder(QStringLiteral("assets/outside.png"))));

  // Image data becomes a file named after the time.
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  QImage(4, 4, QImage::Format_RGB32).save(&buffer, "PNG");
  auto* data = new QMimeData;
  // Raw PNG bytes with no URL, so there is no file name to take over and one has to be made up.
  data->setData(QStringLiteral("image/png"), png);
  QApplication::clipboard()->setMimeData(data);
  QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
  // The \1 requires the file name to repeat the alt text, as in
  // "![image-12345678-123456](assets/image-12345678-123456.png)". The digits depend on the clock,
  // so only their count is fixed.
  const QRegularExpression stamped(QStringLiteral(R"(!\[(image-\d{8}-\d{6})\]\(assets/\1\.png\))"));
  ASSERT_TRUE(testwait::until([&] { return stamped.match(host.text).hasMatch(); })) << host.text.toStdString();
  // Takes the generated name from the text itself, since the test can't know it beforehand.
  EXPECT_TRUE(QFile::exists(inFolder(QStringLiteral("assets/") + stamped.match(host.text).captured(1) + ".png")));

  // Plain text is the editor's.
  auto* text = new QMimeData;
  text->setText(QStringLiteral("plain words"));
  QApplication::clipboard()->setMimeData(text);
  QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
  ASSERT_TRUE(testwait::until([&] { return host.text.contains(QStringLiteral("plain words")); }));
  EXPECT_TRUE(dialogs->alerts.empty());
}

TEST_F(ImagePasteTest, TheImageButtonInsertsTheChosenFile) {
  ASSERT_TRUE(showEditor());
  const QString chosen = QDir(elsewhere.path()).filePath(QStringLiteral("diagram.final.png"));
  ASSERT_TRUE(writePicture(chosen));
  // Queued before the click, because the click is what opens the panel.
  dialogs->chooseNext({chosen});
  pane->stylesBar()->button(QStringLiteral("Image"))->click();
  ASSERT_TRUE(testwait::until([&] {
    return host.text.contains(QStringLiteral("![diagram.final](assets/diagram.final.png)"));
  })) << host.text.toStdString();
  EXPECT_TRUE(QFile::exists(inFolder(QStringLiteral("assets/diagram.final.png"))));
  ASSERT_EQ(dialogs->panels.size(), 1u);
  // The panel starts in the note's folder, not in the folder of the chosen file.
  EXPECT_EQ(dialogs->panels[0].directory, host.folder.path());
}

// Adds nothing of its own; the controller and the scripted save prompts come from the base class.
class UntitledImagePasteTest : public testing::DocumentWindowsTest {};

TEST_F(UntitledImagePasteTest, SaveFirstReachesTheWindowsSave) {
  AppDocument* document = controller->newDocument();
  ASSERT_TRUE(document);
  platform::SceneWindow* window = document->windows().first();
  ASSERT_TRUE(activate(*window));
  // The cast is unchecked and relies on a document window having an EditorScreen as its content.
  // The screen's pane and coordinator may come later, hence the wait.
  auto* screen = static_cast<EditorScreen*>(window->contentWidget());
  ASSERT_TRUE(testwait::until([&] { return screen->pane() && screen->pane()->coordinator(); }));
  NativeTextView* view = screen->pane()->coordinator()->textView();
  view->setFocus();
  ASSERT_TRUE(testwait::until([&] { return view->hasFocus(); }));
  const QString picture = path(QStringLiteral("pic.png"));
  ASSERT_TRUE(writePicture(picture));

  // Cancel: nothing is saved or inserted.
  QApplication::clipboard()->setMimeData(fileMime(picture));
  QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
  // Checked without waiting: the sheet has to be up by the time the key press returns.
  ASSERT_EQ(dialogs->sheets.size(), 1u);
  EXPECT_EQ(dialogs->sheets[0].first.messageText, QStringLiteral("Save the document before adding images"));
  // The second member is the sheet's answer callback, called with a button index; 1 is "Cancel".
  dialogs->sheets[0].second(1);
  // Gives a wrongly started save a few turns to show its panel before the check that there is
  // none.
  for (int i = 0; i < 3; ++i) testwait::turn();
  EXPECT_TRUE(prompts.panels.empty());

  // "Save…" runs the window's Save, which asks where.
  QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
  // The list keeps the cancelled sheet, so the new one is the second, at index 1.
  ASSERT_EQ(dialogs->sheets.size(), 2u);
  // Set before "Save…" is pressed, since the Save that follows asks for the path.
  prompts.panelAnswer = path(QStringLiteral("Saved.md"));
  dialogs->sheets[1].second(0);
  // The document has no file URL while untitled, so gaining one shows that the Save went through.
  ASSERT_TRUE(testwait::until([&] { return document->fileURL().has_value(); }));
  EXPECT_EQ(platform::paths::lastComponent(*document->fileURL()), QStringLiteral("Saved.md"));
  // The editor's own paste still runs; no image link is made.
  EXPECT_FALSE(document->file().text().contains(QStringLiteral("![")));
  // Done by hand because this fixture, unlike ImagePasteTest, has no TearDown of its own that
  // empties the clipboard.
  QApplication::clipboard()->clear();
}

}  // namespace
}  // namespace nv
