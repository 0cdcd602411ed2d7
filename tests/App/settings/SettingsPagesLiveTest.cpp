// SPDX-License-Identifier: GPL-3.0-or-later
// The Editing and Files pages in the started application: their changes
// reach an open folder window at once (hidden files, extensions, the order,
// the word count) and are in the settings file after the next flush.
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimer>

#include "App/editorwindow/WordCountBadge.h"
#include "App/settings/EditingSettings.h"
#include "App/settings/FileSettings.h"
#include "App/settings/SettingsMenu.h"
#include "App/settings/SettingsTabs.h"
#include "App/settings/SettingsToggle.h"
#include "App/settings/SettingsView.h"
#include "Platform/files/FileWriting.h"
#include "tests/App/app/NorvelApplicationFixture.h"

namespace nv::testing {
namespace {

// Runs the started application with the standard defaults written through a writer of the test's
// own. That writer still makes the real file but records its path, which is how flushed() knows
// what to read.
class SettingsPagesLiveTest : public NorvelApplicationTest {
 protected:
  // The writer captures this fixture, while the standard defaults are shared by the process. It is
  // taken out here so that no later write runs through a fixture that is gone.
  void TearDown() override {
    platform::UserDefaults::standard().setWriter({});
    NorvelApplicationTest::TearDown();
  }

  // The settings file as the last flush wrote it.
  QJsonObject flushed() {
    // Flushing comes before the path is read, because the writer sets it. A file that does not
    // open gives an empty object, and the value checks then fail on their own.
    platform::UserDefaults::standard().flush();
    QFile file(writtenPath);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll()).object();
  }

  // Empty until the first write; each later write replaces it.
  QString writtenPath;
};

TEST_F(SettingsPagesLiveTest, ChangesReachTheOpenFolderWindowAtOnceAndTheSettingsFile) {
  // Installed before start(), so that writes made while the application starts are recorded as
  // well.
  platform::UserDefaults::standard().setWriter(
      [this](const QString& path, QByteArrayView bytes, const platform::BeforeReplacing& before) {
        writtenPath = path;
        return platform::writeAtomically(path, bytes, before);
      });
  const QString folder = makeFolder(QStringLiteral("Notes"), {QStringLiteral("a.md"), QStringLiteral("b.md")});
  QFile hidden(folder + QStringLiteral("/.hidden.md"));
  ASSERT_TRUE(hidden.open(QIODevice::WriteOnly));
  hidden.close();
  // Oldest first: "a.md", ".hidden.md", "b.md".
  for (const auto& [name, days] : {std::pair{"a.md", -2}, std::pair{".hidden.md", -1}}) {
    // ReadWrite keeps the content and gives the open handle that setFileTime() needs. "b.md" is
    // left alone, so its time of creation makes it the newest of the three.
    QFile note(folder + u'/' + QLatin1String(name));
    ASSERT_TRUE(note.open(QIODevice::ReadWrite));
    ASSERT_TRUE(note.setFileTime(QDateTime::currentDateTimeUtc().addDays(days), QFileDevice::FileModificationTime));
  }
  start({folder});
  const auto entry = waitForWorkspace(folder);
  ASSERT_TRUE(entry);
  // The word count badge sits in a document's editor, so a document has to be open before the
  // badge can be watched.
  ASSERT_TRUE(entry->session->open(folder + QStringLiteral("/a.md"), false));
  ASSERT_TRUE(testwait::until([&] {
    return sidebarNames(entry->window) == QStringList({"a", "b"});
  })) << sidebarNames(entry->window).join(u',').toStdString();
  MarkdownEditorPane* editor = nullptr;
  ASSERT_TRUE(testwait::until([&] {
    WorkspaceContent* content = workspaceContent(entry->window);
    // Looked up anew on each try, since the content or its document pane may not be there yet. The
    // pointer from the last try is used again for the badge check near the end.
    editor = content && content->documentPane() ? &content->documentPane()->editor() : nullptr;
    return editor && editor->wordCountBadge() && editor->wordCountBadge()->isVisibleTo(editor);
  }));

  app().openWindow(NorvelApp::settingsScene());
  auto* view = dynamic_cast<SettingsView*>(app().settingsWindow()->contentWidget());
  ASSERT_TRUE(view);
  view->tabs()->button(SettingsPage::files)->click();
  auto* files = dynamic_cast<FileSettings*>(view->pageWidget());
  ASSERT_TRUE(files);

  // The switches are taken by position: 0 is descending order, 1 the extensions, 2 the hidden
  // files.
  files->sidebarToggles().at(2)->click();
  EXPECT_TRUE(testwait::until([&] { return sidebarNames(entry->window).contains(QStringLiteral(".hidden")); }))
      << sidebarNames(entry->window).join(u',').toStdString();
  files->sidebarToggles().at(1)->click();
  EXPECT_TRUE(testwait::until([&] { return sidebarNames(entry->window).contains(QStringLiteral("a.md")); }))
      << sidebarNames(entry->window).join(u',').toStdString();
  // Newest first.
  QObject::connect(files->sortMenu(), &SettingsMenu::menuAboutToShow, files, [](QMenu* shown) {
    // The signal comes before the menu is up, so the key waits for the next turn of the event
    // loop. Action 2 is the modification date.
    QTimer::singleShot(0, shown, [shown] {
      shown->setActiveAction(shown->actions().at(2));
      QTest::keyClick(shown, Qt::Key_Return);
    });
  });
  files->sortMenu()->click();
  files->sidebarToggles().at(0)->click();
  // By date ascending the order is "a.md" (two days old), ".hidden.md" (one day), "b.md" (now);
  // descending turns it round.
  EXPECT_TRUE(testwait::until([&] {
    return sidebarNames(entry->window) == QStringList({"b.md", ".hidden.md", "a.md"});
  })) << sidebarNames(entry->window).join(u',').toStdString();

  view->tabs()->button(SettingsPage::editing)->click();
  auto* editing = dynamic_cast<EditingSettings*>(view->pageWidget());
  ASSERT_TRUE(editing);
  // The word count starts visible, so a single click hides it.
  editing->toggles().at(1)->click();
  EXPECT_TRUE(testwait::until([&] { return !editor->wordCountBadge()->isVisibleTo(editor); }));

  const QJsonObject stored = flushed();
  // Each setting is an object with its content under "value". A missing key ends as an undefined
  // value, which equals none of the expected ones.
  const auto value = [&](const char* key) { return stored.value(QLatin1String(key)).toObject().value("value"); };
  EXPECT_EQ(value("sidebarShowHidden"), QJsonValue(true));
  EXPECT_EQ(value("sidebarShowExtensions"), QJsonValue(true));
  EXPECT_EQ(value("sidebarSortOrder"), QJsonValue(QStringLiteral("modified")));
  EXPECT_EQ(value("sidebarDescending"), QJsonValue(true));
  EXPECT_EQ(value("wordCountVisible"), QJsonValue(false));
}

}  // namespace
}  // namespace nv::testing
