// SPDX-License-Identifier: GPL-3.0-or-later
// A run's text and edits on their way into the document: a text result in
// the panel with Insert or Replace, a preview with Apply (and Back for
// text), the review alert for edits of a run without a panel, and the apply
// step that turns the edits into one undo step. Nothing reaches the document
// unseen except the small selection edits of a plugin without a form.
#include <QCoreApplication>
#include <QList>
#include <utility>

#include "App/plugincontrol/PluginController.h"
#include "App/plugincontrol/PluginControllerInvocation.h"
#include "App/plugincontrol/PluginRunTask.h"
#include "App/pluginpanels/PluginNativePanel.h"
#include "Editor/plugins/PluginEdit.h"
#include "Editor/plugins/PluginResultValidator.h"
#include "MarkdownEngine/commands/MarkdownSourceEdit.h"
#include "MarkdownEngine/commands/MarkdownSourceTransactionError.h"
#include "MarkdownEngine/coordinator/MarkdownSourceTransaction.h"
#include "Platform/runtime/NotificationCenter.h"

namespace nv {

namespace {

using Event = PluginNativePanel::Event;

}  // namespace

async::Task<std::optional<std::vector<PluginEdit>>> PluginController::presentText(
    QString text, std::shared_ptr<Invocation> invocation, PluginSnapshot snapshot) {
  const std::shared_ptr<PluginNativePanel> panel = invocation->panel;
  // Only a panel can show text.
  if (!panel) throw MarkdownSourceTransactionError::expired;
  while (true) {
    invocation->output = text;
    setPhase(Phase::result);
    const Event chosen = co_await panel->showText(text);
    ensureCurrent(*invocation);
    PluginTextAction action = PluginTextAction::insert;
    if (chosen.kind == Event::Kind::replace) {
      action = PluginTextAction::replace;
    } else if (chosen.kind != Event::Kind::insert) {
      co_return std::nullopt;
    }
    std::vector<PluginEdit> edits = PluginResultValidator::edits(text, action, snapshot);
    if (edits.empty() || PluginResultValidator::validate(PluginResult::Edits{edits}, snapshot).isNoop()) {
      const QString noChanges = QCoreApplication::translate("PluginController", "No changes needed.");
      setStatus(noChanges);
      co_await panel->showMessage(noChanges, false);
      co_return std::nullopt;
    }
    setPhase(Phase::preview);
    const Event answer = co_await panel->showPreview(previewText(edits, snapshot.text), true);
    if (answer.kind == Event::Kind::apply) co_return edits;
    if (answer.kind != Event::Kind::back) co_return std::nullopt;
    ensureCurrent(*invocation);
  }
}

void PluginController::applyEdits(const std::vector<PluginEdit>& edits, Invocation& invocation,
                                  const QString& actionName) {
  ensureCurrent(invocation);
  // Edits were checked against the snapshot; one outside its text would land
  // outside what the run was given.
  const qsizetype length = invocation.snapshot.text.size();
  QList<MarkdownSourceEdit> sourceEdits;
  sourceEdits.reserve(qsizetype(edits.size()));
  for (const PluginEdit& edit : edits) {
    if (edit.start < 0 || edit.end < edit.start || edit.end > length)
      throw MarkdownSourceTransactionError::invalidRange;
    sourceEdits.append(
        {platform::Range(qsizetype(edit.start) + invocation.offset, qsizetype(edit.end - edit.start)), edit.text});
  }
  // The run's own change is not a change under the run.
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  for (const platform::NotificationCenter::Token token : std::exchange(invocation.notificationObservers, {}))
    center.removeObserver(token);
  const bool changed = invocation.transaction->apply(sourceEdits, actionName);
  setStatus(changed ? QCoreApplication::translate("PluginController", "Plugin changes applied.")
                    : QCoreApplication::translate("PluginController", "No changes needed."));
}

async::Task<void> PluginController::finishWithText(QString text, std::shared_ptr<Invocation> invocation,
                                                   std::shared_ptr<RunStart> start, PluginSnapshot snapshot) {
  const std::optional<std::vector<PluginEdit>> edits =
      co_await presentText(std::move(text), invocation, std::move(snapshot));
  if (edits) applyEdits(*edits, *invocation, start->displayName);
}

async::Task<void> PluginController::finishWithEdits(std::vector<PluginEdit> edits,
                                                    std::shared_ptr<Invocation> invocation,
                                                    std::shared_ptr<RunStart> start, PluginSnapshot snapshot) {
  if (const std::shared_ptr<PluginNativePanel> panel = invocation->panel) {
    setPhase(Phase::preview);
    const Event answer = co_await panel->showPreview(previewText(edits, snapshot.text), false);
    if (answer.kind != Event::Kind::apply) co_return;
  } else if (PluginEdit::requiresV1Preview(edits, snapshot.scope)) {
    // Small selection edits of a plugin without a form apply unseen, as its
    // installation said they would; everything else is reviewed first.
    const bool accepted = co_await review(edits, invocation);
    if (!accepted) {
      if (pending_ && pending_->id == invocation->id)
        setStatus(QCoreApplication::translate("PluginController", "Plugin changes cancelled."));
      co_return;
    }
  }
  applyEdits(edits, *invocation, start->displayName);
}

}  // namespace nv
