// SPDX-License-Identifier: GPL-3.0-or-later
// Publishing staged writes together: every check before the first rename,
// one rename per stage, reverse-order rollback on failure, and the
// temporaries removed unless one is the last copy of a file.
#include <exception>
#include <set>

#include "Editor/plugins/PluginErrorCodes.h"
#include "Editor/plugins/PluginKitError.h"
#include "Editor/plugins/PluginWorkspaceAccessWrites.h"
#include "Editor/plugins/WorkspaceAccessInternals.h"
#include "Platform/runtime/CancellationError.h"

namespace nv {

namespace wa = workspaceaccess;

namespace {

std::optional<PluginWorkspaceAccess::Metadata> beforeMetadata(const PluginWorkspaceAccess::Stage& stage) {
  if (!stage.change.before) return std::nullopt;
  return stage.change.before->metadata;
}

// Every stage looked at once more, before anything is renamed.
void checkStages(const std::vector<PluginWorkspaceAccess::Stage>& stages, const QSet<QString>& excluded,
                 const std::stop_token& stop) {
  for (const PluginWorkspaceAccess::Stage& stage : stages) {
    throwIfStopped(stop);
    if (excluded.contains(PluginWorkspaceAccess::foldPath(stage.change.path))) {
      pluginkit::fail(plugincode::workspaceOpenDocument,
                      QStringLiteral("Close the affected documents before applying a batch write."));
    }
    stage.location.verifyLocation();
    stage.location.verifyMetadata(stage.location.name, beforeMetadata(stage));
    stage.location.verifyMetadata(stage.temporary, stage.replacement);
  }
}

// After a publish the temporaries of replaced files hold the previous
// versions; before it (or after a rollback) the staged content. Those kept
// are the only copies of a previous version.
void removeTemporaries(const std::vector<PluginWorkspaceAccess::Stage>& stages, const std::set<size_t>& kept,
                       bool published) {
  for (size_t i = 0; i < stages.size(); ++i) {
    const PluginWorkspaceAccess::Stage& stage = stages[i];
    if (kept.count(i)) continue;
    if (!published) {
      stage.removeTemporary(stage.replacement);
    } else if (stage.replaces()) {
      stage.removeTemporary(stage.change.before->metadata);
    }
  }
}

}  // namespace

PluginWorkspaceAccess::Staged::Staged(PluginWorkspaceAccess workspace, std::vector<Stage> stages)
    : workspace_(std::move(workspace)), stages_(std::move(stages)) {}

PluginWorkspaceAccess::Staged::~Staged() { discard(); }

std::optional<std::vector<PluginWorkspaceAccess::Stage>> PluginWorkspaceAccess::Staged::take() {
  const std::lock_guard guard(mutex_);
  return std::exchange(stages_, std::nullopt);
}

void PluginWorkspaceAccess::Staged::discard() noexcept {
  const std::optional<std::vector<Stage>> stages = take();
  if (!stages) return;
  for (const Stage& stage : *stages) stage.removeTemporary(stage.replacement);
}

void PluginWorkspaceAccess::Staged::publish(const QSet<QString>& excluding, std::stop_token stop,
                                            const PluginWriteProbe& probe) {
  const std::optional<std::vector<Stage>> taken = take();
  if (!taken) wa::failStale();
  const std::vector<Stage>& stages = *taken;
  QSet<QString> excluded;
  for (const QString& path : excluding) excluded.insert(foldPath(path));

  std::exception_ptr failure;
  std::set<size_t> failedRollbacks;
  bool published = false;
  size_t renamed = 0;
  try {
    throwIfStopped(stop);
    if (!stages.empty()) {
      workspace_.openRoot();
      checkStages(stages, excluded, stop);
      if (probe.afterChecks) probe.afterChecks();
      for (const Stage& stage : stages) {
        throwIfStopped(stop);
        workspace_.openRoot();  // still the same root folder
        stage.publish();
        ++renamed;
        stage.verifyPublished(stop);
      }
      workspace_.openRoot();
      published = true;
    }
  } catch (...) {
    failure = std::current_exception();
    for (size_t i = renamed; i-- > 0;) {
      if (probe.beforeRollback) probe.beforeRollback(qsizetype(i));
      try {
        stages[i].rollback();
      } catch (...) {
        failedRollbacks.insert(i);
      }
    }
    if (!failedRollbacks.empty()) {
      failure = std::make_exception_ptr(PluginKitError(
          plugincode::workspacePartialWrite,
          QStringLiteral(
              "A concurrent change prevented restoring some files. Recovery copies were kept where possible.")));
    }
  }
  removeTemporaries(stages, failedRollbacks, published);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace nv
