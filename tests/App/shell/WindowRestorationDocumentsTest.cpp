// SPDX-License-Identifier: GPL-3.0-or-later
// Document windows across a relaunch: a window with a file comes back
// through the document controller with its scene state; an untitled one
// comes back by its draft when drafts are kept, and is not kept otherwise.
#include <gtest/gtest.h>

#include "App/documents/DocumentFile.h"
#include "App/shell/WindowRestoration.h"
#include "Platform/files/FileWriting.h"
#include "Platform/runtime/NotificationCenter.h"
#include "tests/App/shell/DocumentWindowsFixture.h"

namespace nv {
namespace {

class WindowRestorationDocumentsTest : public testing::DocumentWindowsTest {
 protected:
  void SetUp() override {
    DocumentWindowsTest::SetUp();
    EditorWindowAttachment::restorationRegistrar() = [this](const QUuid& id, platform::SceneWindow&, const QString&,
                                                            NativeTabRestoration::Save) {
      registered.insert(id);
      steps.append(QStringLiteral("registered"));
    };
    WindowRestoration::setRegistrationCheck([this](const QUuid& id) { return registered.contains(id); });
    observer = platform::NotificationCenter::defaultCenter().addObserver(
        WindowRestoration::didFinishRestoringWindowsNotification(), nullptr,
        [this](const platform::Notification&) { steps.append(QStringLiteral("posted")); });
  }
  void TearDown() override {
    platform::NotificationCenter::defaultCenter().removeObserver(observer);
    WindowRestoration::setRegistrationCheck({});
    restoration.reset();
    DocumentWindowsTest::TearDown();
  }

  QSet<QUuid> registered;
  QStringList steps;
  platform::NotificationCenter::Token observer = 0;
  std::unique_ptr<WindowRestoration> restoration;
};

TEST_F(WindowRestorationDocumentsTest, ADocumentWindowComesBackThroughTheControllerAndAnUntitledOneDoesNot) {
  const QString file = path(QStringLiteral("state/windows.json"));
  restoration = std::make_unique<WindowRestoration>(file);
  const QString note = write(QStringLiteral("note.md"));
  const Answer opened = open(note);
  ASSERT_NE(opened.document, nullptr);
  platform::SceneWindow* window = opened.document->windows().value(0);
  ASSERT_NE(window, nullptr);
  controller->newDocument();
  ASSERT_TRUE(testwait::until([&] { return registered.size() == 2; }));
  const QHash<QString, QVariant> storage = window->sceneStorage().values();
  ASSERT_TRUE(storage.contains(QStringLiteral("document.tabIdentity")));

  restoration->saveNow();
  const std::optional<QList<RestorableWindow>> stored = WindowRestoration::read(file);
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->size(), 1);
  EXPECT_EQ(stored->first().sceneIdentifier, QStringLiteral("document"));
  EXPECT_EQ(std::any_cast<QString>(stored->first().presentedValue), note);

  restoration->suspendForTermination();
  for (AppDocument* document : QList<AppDocument*>(controller->appDocuments())) controller->close(*document);
  ASSERT_TRUE(testwait::until([] { return platform::WindowEnvironment::shared().windows().isEmpty(); }));
  registered.clear();
  steps.clear();

  restoration = std::make_unique<WindowRestoration>(file);
  restoration->restoreWindows([this](const RestorableWindow& entry, WindowRestoration::Made made) {
    WindowRestoration::restoreDocumentWindow(*controller, entry, std::move(made));
  });
  ASSERT_TRUE(testwait::until([&] { return steps.contains(QStringLiteral("posted")); }));
  EXPECT_EQ(steps, (QStringList{QStringLiteral("registered"), QStringLiteral("posted")}));
  ASSERT_EQ(controller->appDocuments().size(), 1);
  AppDocument* document = controller->appDocuments().first();
  EXPECT_EQ(document->fileURL(), std::optional<QString>(note));
  ASSERT_EQ(document->windows().size(), 1);
  EXPECT_TRUE(document->windows().first()->sceneStorage().values() == storage);
  EXPECT_TRUE(document->windows().first()->isKeyWindow());
}

// An untitled document typed into comes back into its window after a quit,
// and after a kill: the window file and the draft are both written a second
// after the change, so what the process left on disk brings it back.
TEST_F(WindowRestorationDocumentsTest, AnUntitledDocumentWithTextComesBackFromItsDraft) {
  const QString file = path(QStringLiteral("state/windows.json"));
  const QString drafts = path(QStringLiteral("drafts"));
  controller->setDraftsFolder(drafts);
  restoration = std::make_unique<WindowRestoration>(file);
  AppDocument* untitled = controller->newDocument();
  controller->newDocument();  // left empty: nothing to bring back
  untitled->file().setText(QStringLiteral("typed before the kill\n"));
  const QString draft = QDir(drafts).filePath(untitled->draftId() + QStringLiteral(".md"));
  // What a kill leaves: no quit, only the writes a second after the changes.
  ASSERT_TRUE(testwait::until([&] {
    const std::optional<QList<RestorableWindow>> stored = WindowRestoration::read(file);
    return QFile::exists(draft) && stored && stored->size() == 2;
  }));
  const QHash<QString, QVariant> storage = untitled->windows().first()->sceneStorage().values();

  restoration->suspendForTermination();
  controller.reset();  // the process is gone; a kill closes nothing, so the drafts are put back as it left them
  ASSERT_TRUE(testwait::until([] { return platform::WindowEnvironment::shared().windows().isEmpty(); }));
  ASSERT_TRUE(platform::writeAtomically(draft, "typed before the kill\n"));
  registered.clear();
  steps.clear();

  controller = makeController();
  controller->setDraftsFolder(drafts);
  restoration = std::make_unique<WindowRestoration>(file);
  restoration->restoreWindows([this](const RestorableWindow& entry, WindowRestoration::Made made) {
    WindowRestoration::restoreDocumentWindow(*controller, entry, std::move(made));
  });
  ASSERT_TRUE(testwait::until([&] { return steps.contains(QStringLiteral("posted")); }));
  ASSERT_EQ(controller->appDocuments().size(), 1);
  AppDocument* back = controller->appDocuments().first();
  EXPECT_EQ(back->file().text(), QStringLiteral("typed before the kill\n"));
  EXPECT_TRUE(back->hasUnsavedChanges());
  EXPECT_FALSE(back->fileURL());
  ASSERT_EQ(back->windows().size(), 1);
  EXPECT_TRUE(back->windows().first()->sceneStorage().values() == storage);
}

}  // namespace
}  // namespace nv
