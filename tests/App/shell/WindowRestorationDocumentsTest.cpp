// Document windows across a relaunch: a window with a file comes back
// through the document controller with its scene state; an untitled one is
// not kept.
#include <gtest/gtest.h>

#include "App/shell/WindowRestoration.h"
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

}  // namespace
}  // namespace nv
