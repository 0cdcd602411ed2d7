// SPDX-License-Identifier: GPL-3.0-or-later
// The check task of an open Markdown check (the panel, its loop of runs and
// Run Again) and its worker (one run of the module over one snapshot).
#include <QCoreApplication>
#include <utility>

#include "App/plugincontrol/MarkdownCheckController.h"
#include "App/plugincontrol/MarkdownCheckControllerInvocation.h"
#include "App/plugincontrol/MarkdownCheckTexts.h"
#include "App/plugincontrol/PluginRuntime.h"
#include "App/plugincontrol/PluginRuntimeError.h"
#include "Editor/plugins/JSONWriter.h"
#include "Editor/plugins/MarkdownCheckReport.h"
#include "Editor/plugins/PluginResultValidator.h"
#include "Editor/plugins/PluginSnapshot.h"
#include "Editor/plugins/ValidatedPluginResult.h"
#include "MarkdownEngine/coordinator/MarkdownEditorProxy.h"
#include "Platform/async/Cancellation.h"

namespace nv {

using Event = PluginNativePanel::Event;

// Runs the whole life of one check: verify the target, present the panel, then one pass of the
// loop per run until an event other than Run Again arrives. The parameters are taken by value so
// that the coroutine frame owns them across its suspensions. The controller is a QPointer because
// it can be destroyed during any of them.
async::Task<void> MarkdownCheckController::runCheck(QPointer<MarkdownCheckController> controller,
                                                    std::shared_ptr<Invocation> invocation, PluginPackage package) {
  if (!controller) co_return;
  bool open = true;
  try {
    controller->verifyTarget(*invocation);
  } catch (...) {
    // Without a valid target no panel is presented, but control still reaches finishCheck() at the
    // end.
    controller->closeCheck(invocation->id, false);
    open = false;
  }
  if (open) {
    // The invocation holds the panel and the panel holds these callbacks, so they take the
    // invocation weakly to avoid a cycle.
    const std::weak_ptr<Invocation> weak = invocation;
    const QUuid id = invocation->id;
    invocation->panel = PluginNativePanel::present(
        QCoreApplication::translate("MarkdownCheckController", "Markdown Check"), PluginScope::document, false,
        invocation->window, PluginNativePanel::Mode::report, std::nullopt, std::nullopt,
        [controller, weak] {
          const std::shared_ptr<Invocation> invocation = weak.lock();
          return controller && invocation && controller->copyReport(invocation);
        },
        [controller, weak] {
          const std::shared_ptr<Invocation> invocation = weak.lock();
          return controller && invocation && controller->reportIsCurrent(invocation);
        },
        [controller, id] {
          if (controller) controller->cancelIfCurrent(id);
        });
    // Named, never a temporary inside a co_await expression.
    const std::function<void()> startWorker = [controller, weak, package] {
      const std::shared_ptr<Invocation> invocation = weak.lock();
      if (controller && invocation) controller->startWorker(invocation, package);
    };
    while (true) {
      async::Task<Event> shown = invocation->panel->showRunning(startWorker);
      const Event event = co_await shown;
      // At most one worker per check: the next event waits for this one's end.
      if (invocation->worker) {
        // How the worker ended does not matter here, since runWorker() has already put its outcome
        // on the panel, so an exception is swallowed. What counts is that it is over before the
        // snapshot is replaced or the check is finished, and this wait applies to a cancel too.
        try {
          auto ended = invocation->worker->value();
          co_await ended;
        } catch (...) {
        }
        invocation->worker.reset();
      }
      // The controller may have gone during either wait above, so it is tested again before its
      // first use.
      if (!controller) co_return;
      if (event.kind != Event::Kind::runAgain) break;

      // The user may have moved on while the message was shown, so a new run needs the target
      // verified afresh and an editor to read from.
      bool target = true;
      try {
        controller->verifyTarget(*invocation);
      } catch (...) {
        target = false;
      }
      MarkdownEditorProxy* proxy = invocation->editor();
      if (!target || !proxy) {
        controller->closeCheck(invocation->id, false);
        break;
      }
      invocation->report.reset();
      // The exchange leaves the invocation without a snapshot while the new one is made. If making
      // it throws, the old text cannot be checked again by mistake.
      if (const std::shared_ptr<SourceSnapshot> old = std::exchange(invocation->snapshot, nullptr)) old->cancel();
      try {
        invocation->snapshot = std::make_shared<SourceSnapshot>(*proxy);
      } catch (...) {
        // The next pass shows the panel again, and startWorker() finds no snapshot. It then shows
        // the status set here as a message, with Run Again withheld by this flag.
        invocation->canRunAgainWithoutSnapshot = false;
        controller->setStatus(MarkdownCheckTexts::failureMessage(std::current_exception()));
        continue;
      }
      try {
        invocation->snapshot->verify(invocation->readSource);
      } catch (...) {
        // A snapshot that fails its check against the source is treated as a changed document. The
        // next showRunning() returns cancel if the panel is closed by then, which ends the loop.
        controller->documentDidChange(invocation);
        continue;
      }
      // The text is observed, and the old status cleared, only once the new snapshot has been
      // verified.
      controller->observeDocumentText(invocation, invocation->snapshot);
      controller->setStatus(QString());
    }
  }
  // Each break out of the loop and the failed first check end here. Only a destroyed controller
  // skips it.
  if (controller) controller->finishCheck(invocation);
}

// Called by showRunning() once the panel waits, so a message set here is accepted. A missing
// snapshot means that taking one failed, and the stored status says why.
void MarkdownCheckController::startWorker(const std::shared_ptr<Invocation>& invocation, const PluginPackage& package) {
  if (!invocation->snapshot) {
    if (invocation->panel) invocation->panel->updateMessage(status_.peek(), invocation->canRunAgainWithoutSnapshot);
    return;
  }
  // The snapshot is passed on its own so that the worker keeps the one it started with, even after
  // the invocation has moved to another.
  invocation->worker = async::spawnOnMain(runWorker(this, invocation, invocation->snapshot, package));
}

// Checks one snapshot from start to end. Each failure, thrown here or by the runtime, lands in one
// exception pointer and goes to workerFailed(), while success goes straight to the panel.
async::Task<void> MarkdownCheckController::runWorker(QPointer<MarkdownCheckController> controller,
                                                     std::shared_ptr<Invocation> invocation,
                                                     std::shared_ptr<SourceSnapshot> snapshot, PluginPackage package) {
  std::exception_ptr failure;
  try {
    if (!controller) co_return;
    controller->verifyCurrent(*invocation);
    // The limit is on UTF-8 length, not on QString's UTF-16 units: a common Chinese character is
    // one unit but three bytes. A document exactly at the limit passes, and a larger one is
    // refused before any JSON is built.
    if (markdowncheck::utf8Length(snapshot->source) > PluginRuntime::inputLimit)
      throw PluginRuntimeError(QStringLiteral("input-limit"));
    PluginSnapshot input;
    input.api = 2;
    input.scope = PluginScope::document;
    input.text = snapshot->source;
    input.selection = PluginSelection{0, 0};
    input.params = PluginParameters{};
    package.manifest().validate(input);
    const QByteArray json = writeJSON(input.toJSON());
    async::Task<QByteArray> execution = controller->runtime_.execute(package, json, false);
    const QByteArray reply = co_await execution;
    if (!controller) co_return;
    // The document or the check may have changed while the module ran, so a reply counts only if
    // the invocation is still current.
    controller->verifyCurrent(*invocation);
    const ValidatedPluginResult result = PluginResultValidator::validate(reply, input);
    const auto* text = result.result.as<PluginResult::Text>();
    if (!text) throw PluginRuntimeError(QStringLiteral("invalid-result"));
    // The report is validated against the snapshot's text, the same text the module was given, so
    // its locations are judged by the right source.
    const MarkdownCheckReport report = MarkdownCheckReport::validate(text->text.toUtf8(), snapshot->source);
    invocation->report = MarkdownCheckTexts::reportText(report.diagnostics(), report.truncated());
    if (invocation->panel) invocation->panel->updateReport(*invocation->report);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure && controller) controller->workerFailed(invocation, snapshot, failure);
}

// Sorts a failure in a fixed order: stale workers are ignored, a changed document is reported as
// such, and only what remains becomes a failure message.
void MarkdownCheckController::workerFailed(const std::shared_ptr<Invocation>& invocation,
                                           const std::shared_ptr<SourceSnapshot>& snapshot, std::exception_ptr error) {
  // A cancelled worker, or one whose check or snapshot moved on, is stale.
  if (async::isCancelled()) return;
  if (!isCurrent(invocation) || invocation->snapshot != snapshot) return;
  if (markdowncheck::isTransactionError(error)) {
    documentDidChange(invocation);
    return;
  }
  // The error may only be a side effect of an edit made during the run. Verifying once more lets
  // the document change take precedence over a misleading failure text.
  try {
    verifyCurrent(*invocation);
  } catch (...) {
    documentDidChange(invocation);
    return;
  }
  const QString message = MarkdownCheckTexts::failureMessage(error);
  setStatus(message);
  // An error without a code yields no value, which differs from "input-limit", so Run Again is
  // offered for it too. Only a document over the limit is shown without it.
  if (invocation->panel)
    invocation->panel->updateMessage(message, MarkdownCheckTexts::errorCode(error) != u"input-limit");
}

}  // namespace nv
