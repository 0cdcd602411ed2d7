// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the Markdown check tests share: a document window with an editor on a
// note, runs of the plugin runtime answered by the test, and a check
// controller over a test host (its own gate and runtime, a flippable
// approval, the key window and attached sheet the test says) with the
// built Markdown Check package installed in the temporary store.
#include <QJsonDocument>
#include <QJsonObject>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "App/plugincontrol/MarkdownCheckController.h"
#include "App/plugincontrol/PluginCommandGate.h"
#include "App/plugincontrol/PluginRuntime.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/async/ManualClock.h"
#include "tests/support/PluginTestHost.h"

namespace nv::testing {

// Runs that answer with the next queued outcome at once; with none queued a
// run waits until release(). A cancel ends a waiting run with "cancelled".
class ScriptedCheckRuns final : public PluginInvocationFactory {
 public:
  class Run final : public PluginRun {
   public:
    explicit Run(ScriptedCheckRuns& owner) : owner_(owner) {}
    void start(std::function<void(PluginRunOutcome)> completion) override {
      std::optional<PluginRunOutcome> outcome;
      {
        const std::lock_guard lock(owner_.mutex_);
        if (owner_.outcomes.empty()) {
          owner_.held_ = std::move(completion);
          return;
        }
        outcome = std::move(owner_.outcomes.front());
        owner_.outcomes.pop_front();
      }
      completion(std::move(*outcome));
    }
    void cancel() override { owner_.release(QStringLiteral("cancelled")); }

   private:
    ScriptedCheckRuns& owner_;
  };

  std::shared_ptr<PluginRun> makeRun(const QUuid&, const PluginPackage::Payload&, const QByteArray& input) override {
    const std::lock_guard lock(mutex_);
    inputs.push_back(input);
    return std::make_shared<Run>(*this);
  }
  // Ends the waiting run, if one waits.
  bool release(PluginRunOutcome outcome) {
    std::function<void(PluginRunOutcome)> held;
    {
      const std::lock_guard lock(mutex_);
      held = std::exchange(held_, {});
    }
    if (held) held(std::move(outcome));
    return bool(held);
  }
  bool isHolding() {
    const std::lock_guard lock(mutex_);
    return bool(held_);
  }

  std::deque<PluginRunOutcome> outcomes;
  std::vector<QByteArray> inputs;

 private:
  std::mutex mutex_;
  std::function<void(PluginRunOutcome)> held_;
};

// The reply of a check: a text result whose text is the report.
inline QByteArray checkReply(const QByteArray& report) {
  return QJsonDocument(QJsonObject{{"kind", "text"}, {"text", QString::fromUtf8(report)}})
      .toJson(QJsonDocument::Compact);
}
inline QByteArray checkReport(const QByteArray& diagnostics, bool truncated = false) {
  return R"({"schema":1,"diagnostics":[)" + diagnostics + R"(],"truncated":)" + (truncated ? "true" : "false") + "}";
}

// A document window shown offscreen with an editor on `text`.
struct CheckWindow {
  explicit CheckWindow(const QString& text) : window(QStringLiteral("document"), QSize(640, 480)), editor(text) {
    window.setContentWidget(&editor.make());
    window.makeKeyAndOrderFront();
  }
  MarkdownEditorProxy& proxy() { return editor.side.proxy(); }
  NativeTextView* textView() {
    NativeTextViewCoordinator* coordinator = proxy().coordinator();
    return coordinator ? coordinator->textView() : nullptr;
  }
  // The editor shows its document, styled.
  bool ready() {
    return testwait::until(
        [&] { return proxy().isShowingSource(editor.text, proxy().boundDocumentID()) && textView(); }, 20000);
  }

  platform::SceneWindow window;
  EditorPaneHost editor;
};

class MarkdownCheckFixture : public PluginTestHost {
 protected:
  void SetUp() override {
    PluginTestHost::SetUp();
    runtime.setInvocationFactory(runs);
    install(PluginPackage::load(QUrl::fromLocalFile(QStringLiteral(NORVEL_MARKDOWN_CHECK_PACKAGE))));
    ASSERT_EQ(PluginController::shared().installed().size(), 1);
    plugin = PluginController::shared().installed().first();
  }
  void TearDown() override {
    if (controller) controller->cancel();
    testwait::until([&] { return !controller || !controller->isBusy(); });
    controller.reset();
    PluginTestHost::TearDown();
  }

  MarkdownCheckHost host() {
    MarkdownCheckHost host;
    host.gate = [this]() -> PluginCommandGate& { return gate; };
    host.runtime = [this]() -> PluginRuntime& { return runtime; };
    host.approvedOfficialPackage = [this](const InstalledPlugin& plugin) -> std::optional<PluginPackage> {
      if (!approved) return std::nullopt;
      return PluginController::shared().approvedOfficialPackage(plugin);
    };
    host.hasEditableDocument = [this] { return editable; };
    host.session = [](const platform::SceneWindow*) -> WorkspaceSession* { return nullptr; };
    host.keyWindow = [this] {
      return key ? *key : platform::KeyWindowChange{document ? &document->window : nullptr, nullptr};
    };
    host.attachedSheet = [this](platform::SceneWindow*) { return sheet; };
    return host;
  }

  // A controller over the test host and a window on `text`, its editor ready.
  void open(const QString& text) {
    document = std::make_unique<CheckWindow>(text);
    ASSERT_TRUE(document->ready());
    controller = std::make_unique<MarkdownCheckController>(host());
  }
  void run() {
    controller->run(plugin, &document->proxy(), [this] { return document->editor.text; });
  }

  std::shared_ptr<ScriptedPluginPanel> panel() const { return panels.empty() ? nullptr : panels.back(); }
  PluginNativePanel::Model::Content::Case shown() const {
    return panel() ? panel()->model().content().kind : PluginNativePanel::Model::Content::closed;
  }
  // The report or message text the panel shows; empty otherwise.
  QString shownText() const {
    if (!panel()) return {};
    const auto& content = panel()->model().content();
    if (const QString* text = content.get<QString>()) return *text;
    if (const auto* message = content.get<PluginNativePanel::Model::Content::Message>()) return message->text;
    return {};
  }
  bool canRunAgain() const {
    if (!panel()) return false;
    const auto* message = panel()->model().content().get<PluginNativePanel::Model::Content::Message>();
    return message && message->canRunAgain;
  }
  bool waitFor(PluginNativePanel::Model::Content::Case kind) {
    return testwait::until([&] { return shown() == kind; }, 20000);
  }
  void send(PluginNativePanel::Event::Kind kind) { panel()->model().send(PluginNativePanel::Event{kind, {}}); }

 public:
  async::ManualClock clock;
  PluginCommandGate gate{clock, {[] { return false; }, [] {}}};
  std::shared_ptr<ScriptedCheckRuns> runs = std::make_shared<ScriptedCheckRuns>();
  PluginRuntime runtime;
  InstalledPlugin plugin = scriptPlugin();
  bool approved = true;
  bool editable = true;
  QDialog* sheet = nullptr;
  std::optional<platform::KeyWindowChange> key;
  std::unique_ptr<CheckWindow> document;
  std::unique_ptr<MarkdownCheckController> controller;
};

}  // namespace nv::testing
