// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Document windows as the application makes them: an AppDocumentController
// installed as the shared controller over an in-memory recent list, the
// File menu's document items in a command table, every document prompt
// recorded and answered by the test, every alert and open panel scripted,
// files in a temporary home folder.
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <memory>

#include "App/editorwindow/EditorWindowAttachment.h"
#include "App/shell/AppDocumentController.h"
#include "App/shell/DocumentCommands.h"
#include "Platform/files/Paths.h"
#include "Platform/files/UserDefaults.h"
#include "Platform/runtime/EffectiveAppearance.h"
#include "Platform/window/CommandTable.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/SceneWindows.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedDocumentPrompts.h"

namespace nv::testing {

// Every document's prompts, whatever its window, land in one recorder.
class SharedPrompts final : public DocumentPrompts {
 public:
  explicit SharedPrompts(ScriptedDocumentPrompts& target) : target_(target) {}
  void alert(const DocumentAlert& alert, std::function<void(int)> completion) override {
    target_.alert(alert, std::move(completion));
  }
  void savePanel(const QString& name, std::function<void(std::optional<QString>)> completion) override {
    target_.savePanel(name, std::move(completion));
  }
  void dismiss(const DocumentAlert& alert) override { target_.dismiss(alert); }

 private:
  ScriptedDocumentPrompts& target_;
};

// Reads files for a document controller only once released, so that a test
// sees a document window before its text; released when it goes.
class HeldReads {
 public:
  ~HeldReads() { release(); }
  AppDocumentController::FileReader reader() const {
    return [released = released_](const QString& path) {
      for (int waited = 0; !*released && waited < 30000; waited += 5) QThread::msleep(5);
      QFile file(path);
      if (!file.open(QIODevice::ReadOnly)) {
        return platform::Result<MarkdownDocument, MarkdownDocumentError>(
            MarkdownDocumentError{platform::FileError::file(platform::FileErrorCode::fileReadNoSuchFile, path)});
      }
      return MarkdownDocument::make({file.readAll()});
    };
  }
  void release() { *released_ = true; }

 private:
  std::shared_ptr<std::atomic<bool>> released_ = std::make_shared<std::atomic<bool>>(false);
};

class DocumentWindowsTest : public SceneWindowTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home.isValid());
    environment.set("HOME", home.path().toUtf8());
    EditorWindowAttachment::restorationRegistrar() = [](const QUuid&, platform::SceneWindow&, const QString&,
                                                        NativeTabRestoration::Save) {};
    controller = makeController();
  }
  void TearDown() override {
    table.reset();
    controller.reset();
    SceneWindowTest::TearDown();
    EditorWindowAttachment::restorationRegistrar() = {};
    platform::EffectiveAppearance::instance().setSetting(platform::AppearanceSetting::system);
    testwait::turn();
  }

  std::unique_ptr<AppDocumentController> makeController() {
    auto made = std::make_unique<AppDocumentController>(defaults.get());
    made->setPromptsFactory([this](QWidget*) { return std::make_unique<SharedPrompts>(prompts); });
    platform::DocumentController::setShared(made.get());
    return made;
  }
  void makeTable() {
    table = std::make_unique<platform::CommandTable>();
    table->add(std::make_unique<DocumentCommands>(*controller));
    table->evaluate();
  }
  // The File menu's item titled `title` in `window`'s frame (one level of submenus too).
  QAction* item(const platform::SceneWindow& window, const QString& title) const {
    QMenuBar* bar = table->menuBar(window.frame());
    if (!bar || bar->actions().isEmpty()) return nullptr;
    for (QAction* action : bar->actions().first()->menu()->actions()) {
      if (action->text() == title) return action;
      if (action->menu()) {
        for (QAction* inner : action->menu()->actions()) {
          if (inner->text() == title) return inner;
        }
      }
    }
    return nullptr;
  }

  QString path(const QString& name) const { return QDir(home.path()).filePath(name); }
  // Writes `bytes` to `name` below home; its canonical path.
  QString write(const QString& name, const QByteArray& bytes = "# Note\n") const {
    QFile out(path(name));
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    return platform::paths::canonical(path(name));
  }
  static QByteArray read(const QString& file) {
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
  }

  // Opens `file` through the plain form and waits for its answer.
  struct Answer {
    AppDocument* document = nullptr;
    bool wasAlreadyOpen = false;
    std::optional<MarkdownDocumentError> error;
    bool done = false;
  };
  Answer open(const QString& file, bool display = true) {
    auto answer = std::make_shared<Answer>();
    controller->open(file, display, [answer](AppDocument* document, bool already, const auto& error) {
      *answer = {document, already, error, true};
    });
    EXPECT_TRUE(testwait::until([&] { return answer->done; }));
    return *answer;
  }

  QTemporaryDir home;
  ScopedEnvironment environment;
  std::unique_ptr<platform::UserDefaults> defaults = platform::UserDefaults::inMemory();
  ScriptedDocumentPrompts prompts;
  ScriptedDialogsScope dialogs;
  std::unique_ptr<AppDocumentController> controller;
  std::unique_ptr<platform::CommandTable> table;
};

}  // namespace nv::testing
