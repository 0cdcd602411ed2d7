// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application delegate over workspace windows on temporary folders: HOME
// and the XDG folders point into the temporary folder, dialogs are scripted,
// the shared document controller is a fake whose documents the test lists,
// the tab and window restorations are the test's own, and the quit
// controller ends no event loop (it counts the exits instead). The per-process start-up flags
// start and end false.
#include <QUrl>
#include <memory>
#include <optional>
#include <vector>

#include "App/plugincontrol/PluginController.h"
#include "App/shell/DefaultFolder.h"
#include "App/shell/NorvelDelegate.h"
#include "App/shell/OpenRequests.h"
#include "App/shell/QuitController.h"
#include "App/shell/WindowRestoration.h"
#include "Editor/workspaceui/NativeTabRestoration.h"
#include "Platform/files/UserDefaults.h"
#include "Platform/runtime/DocumentController.h"
#include "Platform/runtime/Scheduler.h"
#include "tests/App/shell/WorkspaceWindowsFixture.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScriptedDialogs.h"

namespace nv::testing {

class FakeDocumentController;

class FakeDocument final : public platform::DocumentController::Document {
 public:
  FakeDocument(FakeDocumentController& owner, std::optional<QString> file, bool edited)
      : owner_(owner), file_(std::move(file)), edited_(edited) {}
  std::optional<QString> fileURL() const override { return file_; }
  bool hasUnsavedChanges() const override { return edited_; }
  void close() override;

 private:
  FakeDocumentController& owner_;
  std::optional<QString> file_;
  bool edited_;
};

// Lists the documents the test adds; an open is recorded and answers on a
// later turn that the file could not be opened.
class FakeDocumentController final : public platform::DocumentController {
 public:
  FakeDocument* add(std::optional<QString> file, bool edited) {
    owned_.push_back(std::make_unique<FakeDocument>(*this, std::move(file), edited));
    held.append(owned_.back().get());
    return owned_.back().get();
  }
  void openDocument(const QString& path, bool, OpenCompletion completion) override {
    opened.append(path);
    platform::Scheduler::mainAsync([completion] { completion(nullptr); });
  }
  QList<Document*> documents() const override { return held; }

  QList<Document*> held;
  QList<Document*> closed;
  // What the dialogs had closed when each document closed.
  QList<int> panelClosesAtClose;
  QStringList opened;
  std::function<int()> panelCloses;

 private:
  std::vector<std::unique_ptr<FakeDocument>> owned_;
};

inline void FakeDocument::close() {
  owner_.held.removeOne(this);
  owner_.closed.append(this);
  owner_.panelClosesAtClose.append(owner_.panelCloses ? owner_.panelCloses() : 0);
}

class DelegateTest : public WorkspaceWindowsTest {
 protected:
  void SetUp() override {
    WorkspaceWindowsTest::SetUp();
    ASSERT_TRUE(home_.isValid());
    for (const char* name : {"home", "config", "data"}) ASSERT_TRUE(QDir(home_.path()).mkdir(QLatin1String(name)));
    environment_.set("HOME", QFile::encodeName(home_.filePath(QStringLiteral("home"))));
    environment_.set("XDG_CONFIG_HOME", QFile::encodeName(home_.filePath(QStringLiteral("config"))));
    environment_.set("XDG_DATA_HOME", QFile::encodeName(home_.filePath(QStringLiteral("data"))));
    documents.panelCloses = [this] { return dialogs->closeCount; };
    platform::DocumentController::setShared(&documents);
    resetProcessFlags();
    QuitController::shared().setExitAction([this] { ++exits; });
    windowRestoration = std::make_unique<WindowRestoration>(home_.filePath(QStringLiteral("windows.json")));
    QuitController::shared().setWindowRestoration(windowRestoration.get());
  }
  void TearDown() override {
    QuitController& quit = QuitController::shared();
    quit.stopListening();
    quit.setExitAction({});
    quit.setWindowRestoration(nullptr);
    quit.reset();
    OpenRequests::shared().setHandler({});
    OpenRequests::shared().setReopenHandler({});
    PluginController& plugins = PluginController::shared();
    plugins.setStagingWorkspaceWrites(false);
    plugins.setTask(std::nullopt);
    plugins.setRunningID(std::nullopt);
    plugins.setStatus({});
    delegate.reset();
    windowRestoration.reset();
    platform::DocumentController::setShared(nullptr);
    resetProcessFlags();
    WorkspaceWindowsTest::TearDown();
    environment_.restore();
  }
  static void resetProcessFlags() {
    NorvelDelegate::openedDocumentsByEvent() = false;
    NorvelDelegate::startupRan() = false;
    DefaultFolder::isOpening() = false;
  }

  // The default folder in the temporary home.
  QString defaultFolder() const {
    return platform::paths::canonical(home_.filePath(QStringLiteral("home"))) + QStringLiteral("/Documents/Norvel");
  }
  // The roots of the queued tabs.
  static QStringList queuedRoots() {
    QStringList roots;
    for (const WorkspaceTab& tab : WorkspaceWindows::queuedTabs()) roots.append(tab.root.toLocalFile());
    return roots;
  }

  std::unique_ptr<NorvelDelegate> makeDelegate() {
    auto made = std::make_unique<NorvelDelegate>(defaults.get());
    made->setRestoration(&restoration);
    return made;
  }

  std::unique_ptr<platform::UserDefaults> defaults = platform::UserDefaults::inMemory();
  ScriptedDialogsScope dialogs;
  FakeDocumentController documents;
  NativeTabRestoration restoration;
  std::unique_ptr<NorvelDelegate> delegate;
  // The window restoration the quit saves, over a file of the test's own.
  std::unique_ptr<WindowRestoration> windowRestoration;
  int exits = 0;

 private:
  QTemporaryDir home_;
  ScopedEnvironment environment_;
};

}  // namespace nv::testing
