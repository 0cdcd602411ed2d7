// SPDX-License-Identifier: GPL-3.0-or-later
// The image panel: the chosen file linked from the document's folder (copied
// first when it lies outside), the checks before the command goes to the
// window that was key, and the alerts instead of a link.
#include <gtest/gtest.h>

#include <QVBoxLayout>

#include "App/editorwindow/ImageInsertion.h"
#include "tests/App/editorwindow/FormatMenuFixture.h"
#include "tests/support/ScriptedDialogs.h"

namespace nv {
namespace {

using C = MarkdownFormatCommand;

// Runs ImageInsertion::chooseImages against scripted panels and sheets, with a focused editor in a
// key window that records the format commands it receives. A test shows the editor, queues a panel
// answer, makes the call, lets the event loop turn, and then reads the recorder, the disk and the
// sheets. The answer has to be queued before the call. The editable flag is read through a lambda
// at the moment it is asked for, so a panel answer can change it, or the window or session,
// between opening the panel and using the choice.
class ImageChooserTest : public testing::WorkspaceWindowsTest {
 protected:
  void SetUp() override {
    WorkspaceWindowsTest::SetUp();
    note = file(QStringLiteral("doc/note.md"), "# Note\n");
  }

  // A key window whose focused editor records what it takes.
  bool showEditor(platform::SceneWindow* shown) {
    window = shown;
    auto* content = new QWidget;
    recorder = new testing::FormatRequestRecorder;
    (new QVBoxLayout(content))->addWidget(recorder);
    window->setContentWidget(content);
    // The window has to be active before the focus request, because hasFocus() stays false in an
    // inactive window and the wait below would time out.
    if (!activate(*window)) return false;
    recorder->setFocus();
    return testwait::until([&] { return recorder->hasFocus(); });
  }
  bool showEditor() { return showEditor(make(QStringLiteral("note.md"), QStringLiteral("Norvel.document"))); }

  // Chooses `path` in the panel and waits a few turns for the insertion.
  void choose(const QString& path, const std::optional<QString>& document) {
    dialogs->chooseNext({path});
    ImageInsertion::chooseImages(
        document, [this] { return editable; }, *defaults);
    // A fixed number of turns rather than a wait for a command, since callers also use this where
    // nothing may arrive.
    for (int i = 0; i < 3; ++i) testwait::turn();
  }
  QString docFolder() const { return platform::paths::deletingLastComponent(note); }

  testing::ScriptedDialogsScope dialogs;
  std::unique_ptr<platform::UserDefaults> defaults = platform::UserDefaults::inMemory();
  bool editable = true;
  QString note;
  platform::SceneWindow* window = nullptr;
  testing::FormatRequestRecorder* recorder = nullptr;
};

TEST_F(ImageChooserTest, TheChosenFileIsLinkedFromTheDocumentsFolder) {
  ASSERT_TRUE(showEditor());
  const struct {
    const char* file;  // below the temporary folder
    C expected;
    // Holds the raw file name, while the link is percent-encoded: "a]b.png" stays that way on
    // disk, is linked as "a%5Db.png", and its alt text escapes the bracket as "a\]b". The alt text
    // drops just the last suffix, so "diagram.final.png" gives "diagram.final".
    const char* stored;  // below the document's folder; none when linked in place
  } cases[] = {
      {"elsewhere/diagram.final.png", C::image("assets/diagram.final.png", "diagram.final"),
       "assets/diagram.final.png"},
      {"doc/pics/in place.png", C::image("pics/in%20place.png", "in place"), nullptr},
      {"elsewhere/a]b.png", C::image("assets/a%5Db.png", "a\\]b"), "assets/a]b.png"},
      {"elsewhere/x](y).png", C::image("assets/x%5D%28y%29.png", "x\\](y)"), "assets/x](y).png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // The recorder lives through all cases, so an earlier command would otherwise fail the exact
    // list comparison below.
    recorder->received.clear();
    choose(file(QString::fromUtf8(c.file), "png"), note);
    EXPECT_EQ(recorder->received, QList<C>{c.expected});
    if (c.stored) {
      EXPECT_TRUE(QFile::exists(docFolder() + u'/' + QString::fromUtf8(c.stored)));
    }
  }
  // One panel per case; this must hold before panels[0] is read.
  ASSERT_EQ(dialogs->panels.size(), std::size(cases));
  const platform::OpenPanelSpec& panel = dialogs->panels[0];
  EXPECT_EQ(panel.directory, docFolder());
  EXPECT_FALSE(panel.allowsMultipleSelection);
  EXPECT_FALSE(panel.canChooseDirectories);
  EXPECT_TRUE(panel.allowedMimeTypes.contains(QStringLiteral("image/png")));
  EXPECT_TRUE(dialogs->alerts.empty());
}

TEST_F(ImageChooserTest, TheStorageSettingsDecideWhereTheCopyGoes) {
  ASSERT_TRUE(showEditor());
  const QString shared = folder(QStringLiteral("shared images"));
  defaults->set(QStringLiteral("sharedFolder"), QStringLiteral("attachmentLocation"));
  // set() takes the value first and the key second. The value is a relative path, and it is
  // refused even though a folder of that name was just created under the temporary folder.
  defaults->set(QStringLiteral("shared images"), QStringLiteral("attachmentSharedFolder"));
  choose(file(QStringLiteral("elsewhere/one.png"), "png"), note);
  EXPECT_TRUE(recorder->received.isEmpty());
  // The sheet count is asserted first because the next lines index into the list.
  ASSERT_EQ(dialogs->sheets.size(), 1u) << "a sheet on the window";
  EXPECT_EQ(dialogs->sheets[0].first.messageText, QStringLiteral("The file doesn’t exist."));
  EXPECT_EQ(dialogs->sheets[0].first.buttons, QStringList());
  // A shared folder that can't be used does not fall back to "assets": no copy is made at all.
  EXPECT_FALSE(QFile::exists(docFolder() + QStringLiteral("/assets")));

  // With the absolute path the same setting works. The shared folder lies outside the document's
  // folder, so the link carries the whole path, with each space written as %20.
  defaults->set(shared, QStringLiteral("attachmentSharedFolder"));
  choose(file(QStringLiteral("elsewhere/two.png"), "png"), note);
  EXPECT_TRUE(QFile::exists(shared + QStringLiteral("/two.png")));
  EXPECT_EQ(recorder->received,
            QList<C>{C::image(QString(shared).replace(u' ', QStringLiteral("%20")) + QStringLiteral("/two.png"),
                              QStringLiteral("two"))});
}

TEST_F(ImageChooserTest, NothingIsInsertedWhenTheTargetIsGone) {
  ASSERT_TRUE(showEditor());
  const QString image = file(QStringLiteral("elsewhere/pic.png"), "png");
  // Cancelled.
  dialogs->chooseNext({});
  ImageInsertion::chooseImages(
      note, [this] { return editable; }, *defaults);
  // The pane may no longer edit by the time the panel has gone.
  dialogs->panelAnswers.push_back([&](const platform::OpenPanelSpec&) {
    // Runs while the panel is answering, after the check that allowed it to open. Only a second
    // look at the flag once the panel has closed can stop this insertion.
    editable = false;
    return QStringList{image};
  });
  ImageInsertion::chooseImages(
      note, [this] { return editable; }, *defaults);
  testwait::turn();
  // The cancelled panel and the one answered while editing was switched off.
  EXPECT_EQ(dialogs->panels.size(), 2u);
  // No panel at all while the pane may not edit.
  ImageInsertion::chooseImages(
      note, [this] { return editable; }, *defaults);
  // Still two, so the flag is also asked before a panel is opened.
  EXPECT_EQ(dialogs->panels.size(), 2u);
  // Switched back on so that the hidden window is the one remaining reason to refuse.
  editable = true;
  // The window was hidden meanwhile.
  dialogs->panelAnswers.push_back([&](const platform::OpenPanelSpec&) {
    window->frame()->hide();
    return QStringList{image};
  });
  ImageInsertion::chooseImages(
      note, [this] { return editable; }, *defaults);
  for (int i = 0; i < 3; ++i) testwait::turn();
  EXPECT_TRUE(recorder->received.isEmpty());
  // The outside picture was never copied either: a refused insertion leaves no stray file beside
  // the note.
  EXPECT_FALSE(QFile::exists(docFolder() + QStringLiteral("/assets")));
}

TEST_F(ImageChooserTest, AWorkspaceWindowMustStillShowTheDocument) {
  // The parent of "doc", so that the workspace covers the note, the other note and the photo.
  const QString root = platform::paths::deletingLastComponent(docFolder());
  const QString other = file(QStringLiteral("doc/other.md"), "# Other\n");
  const QString photo = file(QStringLiteral("doc/photo.png"), "png");
  const Opened workspace = registerNew(root);
  ASSERT_TRUE(workspace.session->open(note, false));
  ASSERT_TRUE(showEditor(workspace.window));
  const QString image = file(QStringLiteral("elsewhere/pic.png"), "png");

  const struct {
    const char* name;
    // Called from inside the panel answer, so the session changes after chooseImages has started
    // for the note but before the chosen file is used.
    std::function<void()> meanwhile;
    bool inserted;
  } cases[] = {
      {"still the note", [] {}, true},
      {"another note", [&] { workspace.session->open(other, false); }, false},
      {"a preview", [&] { workspace.session->activate(photo); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The case before may have left another note or the photo showing, so the note is brought back
    // before the panel opens.
    workspace.session->open(note, false);
    recorder->received.clear();
    dialogs->panelAnswers.push_back([&](const platform::OpenPanelSpec&) {
      c.meanwhile();
      return QStringList{image};
    });
    ImageInsertion::chooseImages(
        note, [this] { return editable; }, *defaults);
    for (int i = 0; i < 3; ++i) testwait::turn();
    // Both refusals happen with the same window still there and editable still true; what differs
    // is the document it shows.
    EXPECT_EQ(recorder->received.size(), c.inserted ? 1 : 0);
  }
}

TEST_F(ImageChooserTest, AnUntitledDocumentAsksToBeSavedFirst) {
  ASSERT_TRUE(showEditor());
  // No document path means there is no folder to copy into or to link from.
  choose(file(QStringLiteral("elsewhere/pic.png"), "png"), std::nullopt);
  EXPECT_TRUE(recorder->received.isEmpty());
  ASSERT_EQ(dialogs->sheets.size(), 1u);
  const platform::AlertSpec& alert = dialogs->sheets[0].first;
  EXPECT_EQ(alert.messageText, QStringLiteral("Save the document before adding images"));
  EXPECT_EQ(alert.informativeText,
            QStringLiteral("Save the document first so image references have a location on disk."));
  // The order matters, because a sheet is answered by button index: 0 is "Save…" and 1 is
  // "Cancel".
  EXPECT_EQ(alert.buttons, (QStringList{QStringLiteral("Save…"), QStringLiteral("Cancel")}));
}

}  // namespace
}  // namespace nv
