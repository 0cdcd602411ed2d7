// SPDX-License-Identifier: GPL-3.0-or-later
// A plugin's workspace writes from its result to the disk: prepared and
// reviewed, staged after Apply, published right after the last currency
// check, and the staged files discarded whatever the outcome. Which
// documents are open is asked afresh before preparing, staging and
// publishing, so a document opened during the review still blocks.
#include "App/plugincontrol/PluginControllerWorkspaceWrites.h"

#include <QCoreApplication>
#include <exception>
#include <functional>
#include <utility>
#include <variant>

#include "App/plugincontrol/PluginController.h"
#include "App/plugincontrol/PluginControllerInvocation.h"
#include "App/pluginpanels/PluginNativePanel.h"
#include "Editor/plugins/PluginErrorCodes.h"
#include "Editor/plugins/PluginKitError.h"
#include "Editor/plugins/PluginWorkspaceWrite.h"
#include "Platform/async/Detached.h"

namespace nv {

namespace {

// Preparing and staging read and write whole files: off the main thread,
// ahead of background work.
constexpr auto writeWork = platform::workqueue::QualityOfService::userInteractive;

}  // namespace

PluginWorkspaceAccess::Prepared prepareWorkspaceWrites(const std::vector<PluginWorkspaceWrite>& writes,
                                                       const std::map<QString, QByteArray>& assets,
                                                       const QSet<QString>& excluding,
                                                       const PluginWorkspaceAccess& access, std::stop_token stop) {
  QList<PluginWorkspaceAccess::Write> batch;
  batch.reserve(qsizetype(writes.size()));
  for (const PluginWorkspaceWrite& write : writes) {
    const PluginWorkspaceWrite::Content& content = write.content();
    if (const auto* document = std::get_if<PluginWorkspaceWrite::Document>(&content)) {
      batch.append(PluginWorkspaceAccess::Write::document(write.path(), document->text));
    } else if (const auto* attachment = std::get_if<PluginWorkspaceWrite::Attachment>(&content)) {
      batch.append(PluginWorkspaceAccess::Write::attachment(write.path(), attachment->bytes));
    } else {
      const auto& named = std::get<PluginWorkspaceWrite::AttachmentResult>(content);
      const auto asset = assets.find(named.responseId);
      if (asset == assets.end()) throw PluginKitError(plugincode::invalidWorkspaceWrites, QString());
      batch.append(PluginWorkspaceAccess::Write::attachment(write.path(), asset->second));
    }
  }
  return access.prepare(batch, excluding, stop);
}

async::Task<void> PluginController::applyWorkspaceWrites(std::vector<PluginWorkspaceWrite> writes,
                                                         std::map<QString, QByteArray> assets,
                                                         PluginWorkspaceAccess access, QUrl root,
                                                         std::shared_ptr<PluginNativePanel> panel,
                                                         std::shared_ptr<Invocation> invocation) {
  // Cancelling the run stops the job and still waits for it.
  std::function<PluginWorkspaceAccess::Prepared(std::stop_token)> prepare =
      [writes = std::move(writes), assets = std::move(assets), excluding = openDocumentPaths(root),
       access = std::move(access)](std::stop_token stop) {
        return prepareWorkspaceWrites(writes, assets, excluding, access, stop);
      };
  const PluginWorkspaceAccess::Prepared prepared = co_await async::detached(writeWork, std::move(prepare));
  ensureCurrent(*invocation);

  if (prepared.reviews().isEmpty()) {
    const QString noChanges = QCoreApplication::translate("PluginController", "No changes needed.");
    setPhase(Phase::result);
    setStatus(noChanges);
    co_await panel->showMessage(noChanges, false);
    co_return;
  }
  setPhase(Phase::preview);
  const PluginNativePanel::Event event = co_await panel->showWorkspaceWrites(prepared.reviews());
  // Nothing was staged: the batch is simply dropped.
  if (event.kind != PluginNativePanel::Event::Kind::apply) co_return;

  ensureCurrent(*invocation);
  setPhase(Phase::running);
  panel->setRunning();
  std::function<std::shared_ptr<PluginWorkspaceAccess::Staged>(std::stop_token)> stage =
      [prepared, excluding = openDocumentPaths(root), pause = stagingPause_](std::stop_token stop) {
        if (pause) pause(stop);
        return prepared.stage(excluding, stop);
      };
  setStagingWorkspaceWrites(true);
  std::shared_ptr<PluginWorkspaceAccess::Staged> staged;
  std::exception_ptr failure;
  try {
    staged = co_await async::detached(writeWork, std::move(stage));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // A failed stage has removed what it wrote.
    setStagingWorkspaceWrites(false);
    std::rethrow_exception(failure);
  }

  try {
    // On the main thread, right after the check, so nothing moves in between.
    ensureCurrent(*invocation);
    staged->publish(openDocumentPaths(root));
    setStatus(QCoreApplication::translate("PluginController", "Plugin changes applied."));
  } catch (...) {
    failure = std::current_exception();
  }
  staged->discard();
  setStagingWorkspaceWrites(false);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace nv
