#include "App/pluginpanels/PluginNativePanel.h"

#include <utility>

#include "Editor/plugins/PluginForm.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/window/SceneWindow.h"

namespace nv {

namespace {

PluginNativePanel::Factory& installedFactory() {
  static PluginNativePanel::Factory factory;
  return factory;
}

}  // namespace

std::shared_ptr<PluginNativePanel> PluginNativePanel::present(
    const QString& name, PluginScope scope, bool hasSelection, platform::SceneWindow* window, Mode mode,
    std::optional<QString> workspaceName, std::optional<QString> permissionSummary, std::function<bool()> copy,
    std::function<bool()> authorizeCopy, std::function<void()> onCancel) {
  Q_ASSERT(platform::isMainThread());
  Presentation presentation{name,
                            scope,
                            hasSelection,
                            window,
                            mode,
                            std::move(workspaceName),
                            std::move(permissionSummary),
                            std::move(copy),
                            std::move(authorizeCopy),
                            std::move(onCancel)};
  if (const Factory& factory = installedFactory()) return factory(presentation);
  return std::make_shared<PluginNativePanel>(std::move(presentation));
}

void PluginNativePanel::setFactory(Factory factory) { installedFactory() = std::move(factory); }

PluginNativePanel::PluginNativePanel(Presentation presentation)
    : presentation_(std::move(presentation)),
      model_(presentation_.name, presentation_.scope, presentation_.hasSelection, presentation_.mode,
             presentation_.workspaceName, presentation_.permissionSummary) {
  Q_ASSERT(platform::isMainThread());
  model_.setAction([this](const Event& event) { answer(event); });
  model_.setCopy(presentation_.copy);
  model_.setAuthorizeCopy(presentation_.authorizeCopy);
}

async::Task<PluginNativePanel::Event> PluginNativePanel::showForm(const PluginForm& form) {
  return show({Model::Content::form, form}, {});
}

async::Task<PluginNativePanel::Event> PluginNativePanel::showText(const QString& text) {
  return show({presentation_.mode == Mode::report ? Model::Content::report : Model::Content::text, text}, text);
}

async::Task<PluginNativePanel::Event> PluginNativePanel::showPreview(const QString& text, bool canGoBack) {
  return show({Model::Content::preview, Model::Content::Preview{text, canGoBack}}, text);
}

async::Task<PluginNativePanel::Event> PluginNativePanel::showMessage(const QString& text, bool canRunAgain) {
  return show({Model::Content::message, Model::Content::Message{text, canRunAgain}}, text);
}

async::Task<PluginNativePanel::Event> PluginNativePanel::showWorkspaceWrites(
    const QList<PluginWorkspaceAccess::Review>& reviews) {
  return show({Model::Content::workspaceWrites, reviews}, {});
}

async::Task<PluginNativePanel::Event> PluginNativePanel::showNetworkRequest(
    const PluginNetworkAccess::Approval& approval) {
  return show({Model::Content::network, approval}, {});
}

void PluginNativePanel::setRunning() {
  model_.setContent(Model::Content::running);
  didShow(Model::Content::running, {});
}

void PluginNativePanel::close() {
  model_.setContent(Model::Content::closed);
  model_.setAction({});
  model_.setCopy({});
  model_.setAuthorizeCopy({});
  presentation_.onCancel = {};
  didClose();
  answer(Event{Event::Kind::cancel, {}});
}

bool PluginNativePanel::answer(Event event) {
  if (!waiting_) return false;
  const async::OneShot<Event> waiting = *std::exchange(waiting_, std::nullopt);
  return waiting.tryResume(std::move(event));
}

void PluginNativePanel::didShow(Model::Content, const QString&) {}

async::Task<PluginNativePanel::Event> PluginNativePanel::show(Model::Content content, QString text) {
  if (model_.content() == Model::Content::closed) co_return Event{Event::Kind::cancel, {}};
  // A show that replaces one still waiting answers that one `cancel`.
  answer(Event{Event::Kind::cancel, {}});
  model_.setContent(content);
  const async::OneShot<Event> next;
  waiting_ = next;
  didShow(std::move(content), text);
  co_return co_await next;
}

}  // namespace nv
