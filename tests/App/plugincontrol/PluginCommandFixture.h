// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Plugin commands as the user starts them: installed packages, a document
// window with an editor on a text of the test's choosing, a scripted runtime
// whose plugin answers with a fixed result (or holds until cancelled), plugin
// panels answering queued events, and, for workspace plugins, a real session
// on a folder with a.md that the window lookups hand out for that window.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "App/editorwindow/EditorWindowState.h"
#include "App/plugincontrol/MarkdownCheckController.h"
#include "App/plugincontrol/PluginCommandGate.h"
#include "App/plugincontrol/PluginControllerInvocation.h"
#include "App/plugincontrol/PluginInvocationFactory.h"
#include "App/plugincontrol/PluginRuntime.h"
#include "App/shell/WorkspaceWindows.h"
#include "Editor/plugins/JSONWriter.h"
#include "Editor/plugins/PluginResult.h"
#include "Editor/workspace/WorkspaceFileOperations.h"
#include "Editor/workspace/WorkspaceSession.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/files/Paths.h"
#include "tests/support/PluginTestHost.h"
#include "tests/support/RunUntil.h"

namespace nv::testing {

// The plugin in the runtime: records each input, then answers with `result`,
// or with nothing until its run is cancelled or release() answers.
class AnsweringPlugin final : public PluginInvocationFactory {
 public:
  explicit AnsweringPlugin(PluginResult result, bool holds = false) : result_(std::move(result)), holds_(holds) {}

  std::shared_ptr<PluginRun> makeRun(const QUuid&, const PluginPackage::Payload&, const QByteArray& input) override {
    const std::lock_guard lock(mutex_);
    inputs_.push_back(input);
    auto run = std::make_shared<Run>(writeJSON(result_.toJSON()), holds_);
    runs_.push_back(run);
    return run;
  }
  std::vector<QByteArray> inputs() {
    const std::lock_guard lock(mutex_);
    return inputs_;
  }
  QJsonObject input(std::size_t index = 0) { return QJsonDocument::fromJson(inputs().at(index)).object(); }
  // Answers the held runs with the result.
  void release() {
    const std::lock_guard lock(mutex_);
    for (const std::shared_ptr<Run>& run : runs_) run->complete(run->reply);
  }

 private:
  struct Run final : PluginRun {
    Run(QByteArray reply, bool holds) : reply(std::move(reply)), holds(holds) {}
    void start(std::function<void(PluginRunOutcome)> done) override {
      {
        const std::lock_guard lock(mutex);
        completion = std::move(done);
      }
      if (!holds) complete(reply);
    }
    void cancel() override { complete(QStringLiteral("cancelled")); }
    void complete(PluginRunOutcome outcome) {
      std::function<void(PluginRunOutcome)> call;
      {
        const std::lock_guard lock(mutex);
        call = std::exchange(completion, {});
      }
      if (call) call(std::move(outcome));
    }
    QByteArray reply;
    bool holds;
    std::mutex mutex;
    std::function<void(PluginRunOutcome)> completion;
  };
  PluginResult result_;
  bool holds_;
  std::mutex mutex_;
  std::vector<QByteArray> inputs_;
  std::vector<std::shared_ptr<Run>> runs_;
};

// A document window on `text`; the window can be closed for good while the
// editor's host stays.
struct CommandWindow {
  explicit CommandWindow(QString text) : editor(std::move(text)) {
    window->setContentWidget(&editor.make());
    window->makeKeyAndOrderFront();
  }
  ~CommandWindow() { destroyWindow(); }
  void destroyWindow() {
    editor.pane.reset();
    delete window.data();
  }
  MarkdownEditorProxy& proxy() { return editor.side.proxy(); }
  NativeTextView& textView() { return *proxy().coordinator()->textView(); }
  // Once the editor holds its document.
  bool bound() {
    return testwait::until(
        [&] {
          try {
            return bool(proxy().captureSourceTransaction());
          } catch (MarkdownSourceTransactionError) {
            return false;
          }
        },
        30000);
  }
  PluginController::Source source() {
    return [this] { return editor.text; };
  }

  EditorPaneHost editor;
  QPointer<platform::SceneWindow> window = new platform::SceneWindow(QStringLiteral("document"), QSize(640, 480));
};

class PluginCommandTest : public PluginTestHost {
 protected:
  void SetUp() override {
    PluginTestHost::SetUp();
    ASSERT_TRUE(workspaceFolder_.isValid());
    lookups() = {};
    PluginController::installWindowLookups(&lookedUpSession, &lookedUpEditable);
    textObservers_ = platform::NotificationCenter::defaultCenter().observerCount(textStorageEdits());
  }
  void TearDown() override {
    PluginController& controller = PluginController::shared();
    controller.cancel();
    EXPECT_TRUE(testwait::runUntil([&] { return !controller.runningID(); }, std::chrono::seconds(10)));
    EXPECT_FALSE(PluginCommandGate::shared().isHeld());
    EXPECT_EQ(platform::NotificationCenter::defaultCenter().observerCount(textStorageEdits()), textObservers_);
    PluginRuntime::shared().setInvocationFactory(nullptr);
    PluginController::installWindowLookups(&WorkspaceWindows::session, &hasEditableDocument);
    lookups() = {};
    session.reset();
    PluginTestHost::TearDown();
  }

  static QString textStorageEdits() { return platform::TextStorage::DidProcessEditingNotification.toString(); }

  // A package of `manifest` (the whole manifest.json), installed.
  InstalledPlugin installed(const QString& name, const QByteArray& manifest,
                            const QByteArray& script = "export default () => 1;\n") {
    return install(writePackage(name, manifest, script));
  }
  std::shared_ptr<AnsweringPlugin> answering(PluginResult result, bool holds = false) {
    auto plugin = std::make_shared<AnsweringPlugin>(std::move(result), holds);
    PluginRuntime::shared().setInvocationFactory(plugin);
    return plugin;
  }
  // Panels made from now on answer their shows with `events`, in order.
  void answerPanels(std::deque<PluginNativePanel::Event> events) {
    PluginNativePanel::setFactory([this, events](const PluginNativePanel::Presentation& presentation) {
      auto panel = std::make_shared<ScriptedPluginPanel>(presentation);
      panel->events = events;
      panels.push_back(panel);
      return panel;
    });
  }
  // The run has ended and the gate is free.
  static bool ended() {
    return testwait::runUntil(
        [] { return !PluginController::shared().runningID() && !PluginCommandGate::shared().isHeld(); },
        std::chrono::seconds(20));
  }

  // A workspace session on a folder holding a.md with `text`, showing a.md,
  // handed out as the session of `window`.
  WorkspaceSession& workspaceFor(platform::SceneWindow* window, const QByteArray& text) {
    const QString root = workspaceFolder_.filePath(QStringLiteral("ws"));
    QDir().mkpath(root);
    write(root + QStringLiteral("/a.md"), text);
    session = std::make_unique<WorkspaceSession>(platform::paths::canonical(root), WorkspaceFileOperations(), false);
    session->saveDelay = 3600;
    EXPECT_TRUE(session->open(platform::paths::canonical(root) + QStringLiteral("/a.md"), false));
    lookups().session = session.get();
    lookups().window = window;
    return *session;
  }

  struct Lookups {
    WorkspaceSession* session = nullptr;
    const platform::SceneWindow* window = nullptr;
    bool editable = true;
  };
  static Lookups& lookups() {
    static Lookups current;
    return current;
  }
  static WorkspaceSession* lookedUpSession(const platform::SceneWindow* window) {
    return window && window == lookups().window ? lookups().session : nullptr;
  }
  static bool lookedUpEditable() { return lookups().editable; }

  std::unique_ptr<WorkspaceSession> session;

 private:
  QTemporaryDir workspaceFolder_;
  int textObservers_ = 0;
};

}  // namespace nv::testing
