// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The windowed application started in this process as the executable starts
// it, on temporary home, XDG and runtime folders with an empty standard
// suite and scripted dialogs; every window it made is closed afterwards and
// the workspace registry starts and ends empty.
#include <gtest/gtest.h>

#include <QByteArrayList>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <vector>

#include "App/app/NorvelApp.h"
#include "App/app/NorvelApplication.h"
#include "App/editorwindow/MarkdownEditorPane.h"
#include "App/shell/DefaultFolder.h"
#include "App/shell/NorvelDelegate.h"
#include "App/shell/QuitController.h"
#include "App/shell/WorkspaceContent.h"
#include "App/shell/WorkspaceDocumentPane.h"
#include "App/shell/WorkspaceScreen.h"
#include "App/shell/WorkspaceWindows.h"
#include "Editor/workspace/WorkspaceDocument.h"
#include "Editor/workspace/WorkspaceSession.h"
#include "Editor/workspace/WorkspaceTree.h"
#include "Editor/workspaceui/WorkspaceOutlineModel.h"
#include "Editor/workspaceui/WorkspaceSidebar.h"
#include "Editor/workspaceui/WorkspaceSidebarController.h"
#include "Editor/workspaceui/WorkspaceTab.h"
#include "Platform/files/Paths.h"
#include "Platform/files/UserDefaults.h"
#include "Platform/window/CommandTable.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/WindowEnvironment.h"
#include "Platform/window/WindowFrame.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScriptedDialogs.h"

namespace nv::testing {

// Runs the windowed application inside the test process, apart from the user's own settings. SetUp
// points the home and XDG variables at a temporary tree and empties the static state that would
// carry over between tests; a test then calls start() once, with paths it made through
// makeFolder(). The other helpers read the live windows, menus and workspace registry, and many
// give null or an empty result when something is not there yet, so that they can be polled.
// TearDown drops the application before it closes the windows left over and clears the registry.
class NorvelApplicationTest : public ::testing::Test {
 protected:
  // Set in a test program that another test started as the application's
  // relaunch: it keeps the home and XDG folders it inherited, and what they
  // hold.
  static constexpr const char* relaunchedVariable = "NORVEL_TEST_RELAUNCHED";
  static bool isRelaunched() { return qEnvironmentVariableIsSet(relaunchedVariable); }

  void SetUp() override {
    // A relaunched program returns before root_ is used or the standard suite is cleared, so the
    // settings and folders it inherited are still there for it to read. Only the static state of
    // this process is reset.
    if (isRelaunched()) {
      resetApplicationRegistry();
      resetProcessFlags();
      return;
    }
    ASSERT_TRUE(root_.isValid());
    for (const auto& [variable, name] :
         {std::pair{"HOME", "home"}, std::pair{"XDG_CONFIG_HOME", "config"}, std::pair{"XDG_DATA_HOME", "data"},
          std::pair{"XDG_STATE_HOME", "state"}, std::pair{"XDG_CACHE_HOME", "cache"},
          std::pair{"XDG_RUNTIME_DIR", "runtime"}}) {
      ASSERT_TRUE(QDir(root_.path()).mkdir(QLatin1String(name)));
      // The variables have to be in place before start(), since the application runs in this same
      // process and inherits whatever they hold then.
      environment_.set(variable, QFile::encodeName(root_.filePath(QLatin1String(name))));
    }
    // The XDG rules want the runtime folder open to its owner alone, while mkdir leaves the mode
    // to the umask.
    QFile::setPermissions(root_.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    clearStandardSuite();
    resetApplicationRegistry();
    resetProcessFlags();
  }
  void TearDown() override {
    // The application goes first, while its windows still exist; the loop below then closes what
    // is left, walking a list of its own.
    started.reset();
    const QList<platform::SceneWindow*> windows = platform::WindowEnvironment::shared().windows();
    for (platform::SceneWindow* window : windows) window->close();
    for (int turn = 0; turn < 4; ++turn) testwait::turn();
    // Qt holds back deleteLater() objects until control returns to a suitable event loop, which a
    // test body may never reach. Sending the DeferredDelete events by hand destroys them before
    // the registry is cleared and the next test starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    resetApplicationRegistry();
    if (isRelaunched()) return;
    clearStandardSuite();
    environment_.restore();
  }

  static void clearStandardSuite() {
    platform::UserDefaults& standard = platform::UserDefaults::standard();
    // keys() gives a separate list, so removing entries does not disturb the loop.
    for (const QString& key : standard.dictionary().keys()) standard.remove(key);
  }
  // What the delegate and the quit protocol keep once per process.
  static void resetProcessFlags() {
    NorvelDelegate::openedDocumentsByEvent() = false;
    NorvelDelegate::startupRan() = false;
    DefaultFolder::isOpening() = false;
    QuitController::shared().reset();
  }
  // These are static containers and flags shared by all tests in the process. An entry left here
  // would be counted by workspaceEntries() in the next test.
  static void resetApplicationRegistry() {
    WorkspaceWindows::registry().clear();
    WorkspaceWindows::pendingFolders().clear();
    WorkspaceWindows::placements().clear();
    WorkspaceWindows::queuedTabs().clear();
    WorkspaceWindows::opener() = {};
    WorkspaceWindows::folderOpenRequested() = false;
  }

  // Starts the application with `arguments` after the program path.
  NorvelApp& start(const QStringList& arguments = {}) {
    // Qt keeps using argc and argv for as long as the application object lives, so the bytes, the
    // pointer array and the count are all members and not locals.
    arguments_ = {QByteArray("norvel")};
    for (const QString& argument : arguments) arguments_.append(QFile::encodeName(argument));
    argv_.clear();
    // The loop takes a non-const reference so that data() points into the member's own buffer, and
    // it runs only after the last append. One folder argument gives argc_ 2 and three entries in
    // argv_, the last being the null end mark.
    for (QByteArray& argument : arguments_) argv_.push_back(argument.data());
    argv_.push_back(nullptr);
    argc_ = int(arguments_.size());
    started = NorvelApplication::start(argc_, argv_.data());
    EXPECT_EQ(started->mode(), NorvelApplication::Mode::windowed);
    // Pass only arguments that lead to the windowed mode: for help or version app() is null, and
    // the check above reports a wrong mode without stopping.
    return *started->app();
  }

  NorvelApp& app() const { return *started->app(); }
  QString home() const {
    // Canonical form matters because tests compare paths as plain strings, and a temporary folder
    // may be reached through a symbolic link.
    return platform::paths::canonical(isRelaunched() ? qEnvironmentVariable("HOME")
                                                     : root_.filePath(QStringLiteral("home")));
  }
  QString defaultFolder() const { return home() + QStringLiteral("/Documents/Norvel"); }
  // A folder below the temporary root with the given notes.
  QString makeFolder(const QString& name, const QStringList& notes) const {
    const QString folder = root_.filePath(name);
    // mkpath also succeeds on a folder that exists, so calling again with no notes just returns
    // the same path and leaves the files alone. A note "a.md" is written as the single line "#
    // a.md".
    EXPECT_TRUE(QDir().mkpath(folder));
    for (const QString& note : notes) {
      QFile file(folder + u'/' + note);
      EXPECT_TRUE(file.open(QIODevice::WriteOnly));
      file.write("# " + note.toUtf8() + "\n");
    }
    return platform::paths::canonical(folder);
  }

  // Every note of the default folder listed in the window's sidebar, and the
  // open note's text in its editor.
  void expectDefaultFolderShown(const std::shared_ptr<WorkspaceWindows::Entry>& entry) const {
    QStringList notes;
    for (const QString& name : QDir(defaultFolder()).entryList({QStringLiteral("*.md")}, QDir::Files)) {
      // Only the last suffix is cut, so "a.b.md" is looked for in the sidebar as "a.b".
      notes.append(QFileInfo(name).completeBaseName());
    }
    ASSERT_FALSE(notes.isEmpty());
    EXPECT_TRUE(testwait::until([&] {
      const QStringList shown = sidebarNames(entry->window);
      return std::all_of(notes.cbegin(), notes.cend(), [&](const QString& note) { return shown.contains(note); });
    })) << sidebarNames(entry->window).join(u',').toStdString();
    // A failed assertion leaves only this helper, not the calling test. It guards the dereference
    // of document() below.
    ASSERT_TRUE(testwait::until([&] { return entry->session->document() != nullptr; }));
    const QString note = entry->session->document()->text();
    EXPECT_FALSE(note.isEmpty());
    // While the editor pane is missing, editorText() gives nullopt, which equals no string, so the
    // wait goes on.
    EXPECT_TRUE(testwait::until([&] { return editorText(entry->window) == note; }));
  }

  // The registered workspace windows that are still open.
  static QList<std::shared_ptr<WorkspaceWindows::Entry>> workspaceEntries() {
    QList<std::shared_ptr<WorkspaceWindows::Entry>> open;
    for (const auto& entry : std::as_const(WorkspaceWindows::registry())) {
      // An entry can stay registered after its window is gone, so the registry's size alone is not
      // the number of open windows.
      if (entry->window) open.append(entry);
    }
    return open;
  }
  // Waits for exactly one workspace window on `folder` with a document open.
  static std::shared_ptr<WorkspaceWindows::Entry> waitForWorkspace(const QString& folder) {
    std::shared_ptr<WorkspaceWindows::Entry> found;
    testwait::until(
        [&] {
          const auto open = workspaceEntries();
          // Two open windows never satisfy this, even if one is on the folder. The root is
          // compared exactly, so pass a path from makeFolder() or defaultFolder(). On a timeout
          // the result is null, which callers must check.
          if (open.size() != 1 || open.first()->session->tree().root() != folder) return false;
          found = open.first();
          return true;
        },
        20000);
    return found;
  }

  // The content of a workspace window once its folder is open.
  static WorkspaceContent* workspaceContent(const platform::SceneWindow* window) {
    // The cast gives null for windows of other kinds, which the helpers below turn into an empty
    // result.
    auto* screen = window ? dynamic_cast<WorkspaceScreen*>(window->contentWidget()) : nullptr;
    return screen ? screen->content() : nullptr;
  }
  // What the window's sidebar lists at its top level, and its editor's text.
  static QStringList sidebarNames(const platform::SceneWindow* window) {
    QStringList names;
    WorkspaceContent* content = workspaceContent(window);
    if (!content || !content->sidebar()) return names;
    QAbstractItemModel& model = content->sidebar()->controller().model();
    for (int row = 0; row < model.rowCount(); ++row) names.append(model.index(row, 0).data().toString());
    return names;
  }
  // No value means there is no editor yet, while an empty string means an editor with no text.
  static std::optional<QString> editorText(const platform::SceneWindow* window) {
    WorkspaceContent* content = workspaceContent(window);
    if (!content || !content->documentPane()) return std::nullopt;
    return content->documentPane()->editor().inputs().text();
  }

  // The titles of the menus shown in `window`'s menu bar.
  static QStringList menuTitles(NorvelApp& app, const platform::SceneWindow& window) {
    QStringList titles;
    QMenuBar* bar = app.commands().menuBar(window.frame());
    if (!bar) return titles;
    for (QAction* action : bar->actions()) {
      if (action->isVisible()) titles.append(action->text());
    }
    return titles;
  }
  // Titles must match in full, including the "…" character. A null result can be passed straight
  // on to item() or itemTitles(), which accept it.
  static QMenu* menu(NorvelApp& app, const platform::SceneWindow& window, const QString& title) {
    QMenuBar* bar = app.commands().menuBar(window.frame());
    if (!bar) return nullptr;
    for (QAction* action : bar->actions()) {
      if (action->text() == title) return action->menu();
    }
    return nullptr;
  }
  static QAction* item(QMenu* menu, const QString& title) {
    if (!menu) return nullptr;
    for (QAction* action : menu->actions()) {
      if (action->text() == title) return action;
    }
    return nullptr;
  }
  static QStringList itemTitles(QMenu* menu) {
    QStringList titles;
    if (!menu) return titles;
    for (QAction* action : menu->actions()) {
      if (!action->isSeparator() && action->isVisible()) titles.append(action->text());
    }
    return titles;
  }

  std::unique_ptr<NorvelApplication> started;
  ScriptedDialogsScope dialogs;

 private:
  // Declared before environment_, so it is destroyed later and the folders outlast the variables
  // that name them.
  QTemporaryDir root_;
  ScopedEnvironment environment_;
  QByteArrayList arguments_;
  std::vector<char*> argv_;
  int argc_ = 0;
};

}  // namespace nv::testing
