// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/pluginpanels/PluginNativePanel.h"

#include <utility>

#include "Editor/plugins/PluginForm.h"
#include "Platform/async/Cancellation.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/window/SceneWindow.h"

namespace nv {

namespace {

// Runs the exchange between one plugin run and its panel. A show wraps its content and goes
// through next(), which stores a one-shot reply in `waiting_`, puts the content into the model and
// suspends the caller. A button's event comes back through the model's action to handle(), and
// from there to answer() or, for `cancel`, to userClosed() and close(). Both answer() and close()
// empty `waiting_` before they resume the caller, so one show gets one answer. Once the content is
// `closed`, further shows answer `cancel` and updates do nothing.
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
  // Owned by a shared_ptr before beginSheet() runs, because the sheet's callbacks hold the panel
  // by weak_from_this(), which would still be empty inside the constructor.
  auto panel = std::make_shared<PluginNativePanel>(std::move(presentation));
  // Nowhere to show it: every show answers `cancel`.
  if (!panel->beginSheet()) panel->close();
  return panel;
}

void PluginNativePanel::setFactory(Factory factory) { installedFactory() = std::move(factory); }

// `model_` is built from `presentation_` after the argument has been moved into it, which works
// only while the header declares `presentation_` first.
PluginNativePanel::PluginNativePanel(Presentation presentation)
    : presentation_(std::move(presentation)),
      model_(presentation_.name, presentation_.scope, presentation_.hasSelection, presentation_.mode,
             presentation_.workspaceName, presentation_.permissionSummary) {
  Q_ASSERT(platform::isMainThread());
  model_.setAction([this](const Event& event) { handle(event); });
  model_.setCopy(presentation_.copy);
  model_.setAuthorizeCopy(presentation_.authorizeCopy);
}

// Does not go through close(): from a base destructor didClose() would no longer reach an
// override. After an earlier close() no caller is left waiting and only the sheet remains to be
// released.
PluginNativePanel::~PluginNativePanel() {
  // A caller still waiting hears `cancel` on a later turn, without this panel.
  if (waiting_) waiting_->tryResume(Event{Event::Kind::cancel, {}});
  releaseSheet();
}

async::Task<PluginNativePanel::Event> PluginNativePanel::showForm(const PluginForm& form) {
  return next({Model::Content::form, form}, {});
}

async::Task<PluginNativePanel::Event> PluginNativePanel::showText(const QString& text) {
  return next({presentation_.mode == Mode::report ? Model::Content::report : Model::Content::text, text}, text, {},
              true);
}

async::Task<PluginNativePanel::Event> PluginNativePanel::showPreview(const QString& text, bool canGoBack) {
  return next({Model::Content::preview, Model::Content::Preview{text, canGoBack}}, text);
}

async::Task<PluginNativePanel::Event> PluginNativePanel::showMessage(const QString& text, bool canRunAgain) {
  return next({Model::Content::message, Model::Content::Message{text, canRunAgain}}, text);
}

async::Task<PluginNativePanel::Event> PluginNativePanel::showWorkspaceWrites(
    const QList<PluginWorkspaceAccess::Review>& reviews) {
  return next({Model::Content::workspaceWrites, reviews}, {});
}

async::Task<PluginNativePanel::Event> PluginNativePanel::showNetworkRequest(
    const PluginNetworkAccess::Approval& approval) {
  return next({Model::Content::network, approval}, {});
}

async::Task<PluginNativePanel::Event> PluginNativePanel::showRunning(std::function<void()> onReady) {
  return next(Model::Content::running, {}, std::move(onReady));
}

void PluginNativePanel::setRunning() {
  if (model_.content() == Model::Content::closed) return;
  model_.setContent(Model::Content::running);
  didShow(Model::Content::running, {});
}

void PluginNativePanel::updateReport(const QString& text) {
  // Without a waiter the last content has been answered and the running state shows; a late update
  // would bring back buttons that nobody listens to.
  if (presentation_.mode != Mode::report || !waiting_ || model_.content() == Model::Content::closed) return;
  model_.setCopied(false);
  model_.setContent({Model::Content::report, text});
}

void PluginNativePanel::updateMessage(const QString& text, bool canRunAgain) {
  if (presentation_.mode != Mode::report || !waiting_ || model_.content() == Model::Content::closed) return;
  model_.setContent({Model::Content::message, Model::Content::Message{text, canRunAgain}});
}

void PluginNativePanel::close() {
  Q_ASSERT(platform::isMainThread());
  if (model_.content() == Model::Content::closed) return;
  // Set first, so that a nested close() or userClosed() set off by the steps below returns at
  // once.
  model_.setContent(Model::Content::closed);
  model_.setAction({});
  model_.setCopy({});
  model_.setAuthorizeCopy({});
  presentation_.onCancel = {};
  // Taken out before endSheet() and didClose(), and resumed last, when the panel is fully closed.
  std::optional<async::OneShot<Event>> waiting = std::exchange(waiting_, std::nullopt);
  endSheet();
  didClose();
  if (waiting) waiting->tryResume(Event{Event::Kind::cancel, {}});
}

void PluginNativePanel::handle(const Event& event) {
  Q_ASSERT(platform::isMainThread());
  // Alive to the end, whatever `onCancel` or the caller let go of.
  const std::shared_ptr<PluginNativePanel> keep = weak_from_this().lock();
  if (event.kind == Event::Kind::cancel) {
    userClosed();
    return;
  }
  if (event.kind == Event::Kind::runAgain) {
    const auto* message = model_.content().get<Model::Content::Message>();
    // A message with `canRunAgain` false drops the event and its caller goes on waiting, as does
    // an event that arrives after the content has changed.
    if (model_.content() != Model::Content::message || !message || !message->canRunAgain) return;
  }
  answer(event);
}

bool PluginNativePanel::answer(Event event) {
  if (!waiting_) return false;
  const async::OneShot<Event> waiting = *std::exchange(waiting_, std::nullopt);
  // Comes before the resume: a caller that goes straight on to its next show would otherwise have
  // that content overwritten by the running state.
  if (model_.content() != Model::Content::closed) model_.setContent(Model::Content::running);
  return waiting.tryResume(std::move(event));
}

void PluginNativePanel::userClosed() {
  if (model_.content() == Model::Content::closed) return;
  // Emptied before the call, so it runs once even if it leads back here. It has to come before
  // close(), which drops it.
  if (const std::function<void()> onCancel = std::exchange(presentation_.onCancel, {})) onCancel();
  close();
}

void PluginNativePanel::didShow(Model::Content, const QString&) {}

async::Task<PluginNativePanel::Event> PluginNativePanel::next(Model::Content content, QString text,
                                                              std::function<void()> onReady, bool resetsCopied) {
  Q_ASSERT(platform::isMainThread());
  if (async::isCancelled() || model_.content() == Model::Content::closed) co_return Event{Event::Kind::cancel, {}};
  // Callers await each show before the next; a second waiter is refused.
  Q_ASSERT_X(!waiting_, "PluginNativePanel", "a show while another waits");
  if (waiting_) co_return Event{Event::Kind::cancel, {}};
  const async::OneShot<Event> reply;
  // Stored before the content shows and `onReady` runs, so an answer given from within either
  // finds its waiter. The local `reply` lives in the coroutine's frame and can still be awaited
  // when the panel is gone.
  waiting_ = reply;
  if (resetsCopied) model_.setCopied(false);
  model_.setContent(content);
  if (onReady) onReady();
  didShow(std::move(content), text);
  // Nothing of the panel is touched after this: it may be gone when the answer comes.
  co_return co_await reply;
}

}  // namespace nv
