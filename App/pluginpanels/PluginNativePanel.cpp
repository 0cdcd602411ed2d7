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

async::Task<PluginNativePanel::Event> PluginNativePanel::showForm(const PluginForm&) {
  return show(Model::Content::form, {});
}

async::Task<PluginNativePanel::Event> PluginNativePanel::showText(const QString& text) {
  return show(presentation_.mode == Mode::report ? Model::Content::report : Model::Content::text, text);
}

async::Task<PluginNativePanel::Event> PluginNativePanel::showPreview(const QString& text, bool) {
  return show(Model::Content::preview, text);
}

async::Task<PluginNativePanel::Event> PluginNativePanel::showMessage(const QString& text, bool) {
  return show(Model::Content::message, text);
}

async::Task<PluginNativePanel::Event> PluginNativePanel::showWorkspaceWrites(
    const QList<PluginWorkspaceAccess::Review>&) {
  return show(Model::Content::workspaceWrites, {});
}

async::Task<PluginNativePanel::Event> PluginNativePanel::showNetworkRequest(const PluginNetworkAccess::Approval&) {
  return show(Model::Content::network, {});
}

void PluginNativePanel::setRunning() {
  model_.content = Model::Content::running;
  didShow(Model::Content::running, {});
}

void PluginNativePanel::close() {
  model_.content = Model::Content::closed;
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
  if (model_.content == Model::Content::closed) co_return Event{Event::Kind::cancel, {}};
  // A show that replaces one still waiting answers that one `cancel`.
  answer(Event{Event::Kind::cancel, {}});
  model_.content = content;
  const async::OneShot<Event> next;
  waiting_ = next;
  didShow(content, text);
  co_return co_await next;
}

}  // namespace nv
