// The report mode of the Markdown check's panel: one wait on the running
// state, answered exactly once, while the report or a message takes its place.
#include <utility>

#include "App/plugincontrol/MarkdownCheckControllerInvocation.h"
#include "Platform/async/Cancellation.h"

namespace nv {

using Content = PluginNativePanel::Model::Content;

// The report is the one owner passed back to the caller, and its panel's events are routed into
// handle() from here on.
std::shared_ptr<MarkdownCheckController::ReportPanel> MarkdownCheckController::ReportPanel::make(
    std::shared_ptr<PluginNativePanel> panel) {
  auto report = std::make_shared<ReportPanel>(std::move(panel));
  // The action lives in the panel's model and the report holds the panel, so a strong pointer here
  // would form a cycle that keeps both alive. With the weak one, an event that arrives after the
  // report is gone is dropped.
  const std::weak_ptr<ReportPanel> weak = report;
  report->panel_->model().setAction([weak](const Event& event) {
    if (const std::shared_ptr<ReportPanel> report = weak.lock()) report->handle(event);
  });
  return report;
}

async::Task<PluginNativePanel::Event> MarkdownCheckController::ReportPanel::showRunning(
    const std::function<void()>& onReady) {
  // A cancelled task or a closed panel gets its cancel at once, without touching the panel or
  // calling onReady.
  if (async::isCancelled() || panel_->model().content() == Content::closed) co_return Event{Event::Kind::cancel, {}};
  Q_ASSERT_X(!reply_, "ReportPanel::showRunning", "a second waiter");
  if (reply_) co_return Event{Event::Kind::cancel, {}};
  panel_->setRunning();
  const async::OneShot<Event> next;
  // The waiter is stored before onReady runs, because updateReport() and updateMessage() do
  // nothing without one and onReady may call them straight away.
  reply_ = next;
  if (onReady) onReady();
  co_return co_await next;
}

// Showing a report does not end the wait: reply_ stays set, so a later cancel still reaches the
// task in showRunning().
void MarkdownCheckController::ReportPanel::updateReport(const QString& text) {
  if (panel_->model().mode() != PluginNativePanel::Mode::report || !reply_) return;
  panel_->model().setCopied(false);
  panel_->model().setContent({Content::report, text});
}

void MarkdownCheckController::ReportPanel::updateMessage(const QString& text, bool canRunAgain) {
  if (panel_->model().mode() != PluginNativePanel::Mode::report || !reply_) return;
  panel_->model().setContent({Content::message, Content::Message{text, canRunAgain}});
}

void MarkdownCheckController::ReportPanel::close() {
  if (panel_->model().content() != Content::closed) panel_->close();
  // The exchange empties reply_ before the waiter is resumed, so a second close(), or one made
  // from the resumed code, finds nothing left to answer.
  if (reply_) std::exchange(reply_, std::nullopt)->tryResume(Event{Event::Kind::cancel, {}});
}

void MarkdownCheckController::ReportPanel::handle(const Event& event) {
  switch (event.kind) {
    case Event::Kind::cancel:
      if (const std::function<void()> onCancel = panel_->presentation().onCancel) onCancel();
      close();
      return;
    case Event::Kind::runAgain: {
      const Content& content = panel_->model().content();
      const auto* message = content.get<Content::Message>();
      // Run Again counts only while a message that allows it is shown. Otherwise the event is
      // ignored and the wait goes on.
      if (content.kind != Content::message || !message || !message->canRunAgain) return;
      resume(event);
      return;
    }
    default:
      resume(event);
  }
}

void MarkdownCheckController::ReportPanel::resume(Event event) {
  if (!reply_) return;
  const async::OneShot<Event> reply = *std::exchange(reply_, std::nullopt);
  // The panel goes back to running before the waiter resumes, so the old message is gone while the
  // task still waits for the previous worker or takes a new snapshot.
  panel_->setRunning();
  reply.tryResume(std::move(event));
}

}  // namespace nv
