/*
 * Keeps automation grants and reports in memory and drops them once their plugin no longer
 * qualifies. Each entry is tied to a plugin id and generation, so a plugin installed again under a
 * new generation inherits nothing. reconcile() puts grants, reports and the active run to the same
 * test against the installed list. The signal changed() goes out after the state is complete, and
 * calls that alter nothing stay silent.
 */
#include "App/plugincontrol/PluginAutomations.h"

#include <algorithm>

#include "Platform/runtime/MainThread.h"

namespace nv {

namespace {

// The plugin is installed as it was at `generation` and may still run automations.
bool stillAllowed(const QList<InstalledPlugin>& installed, const QString& id, const QUuid& generation) {
  return std::any_of(installed.begin(), installed.end(), [&](const InstalledPlugin& plugin) {
    return plugin.manifest.id() == id && plugin.generation == generation && plugin.enabled &&
           plugin.manifest.allows(PluginManifest::Permission::automation);
  });
}

}  // namespace

PluginAutomations& PluginAutomations::shared() {
  Q_ASSERT(platform::isMainThread());
  // Created once and never deleted, so no destructor runs during static teardown at exit.
  static PluginAutomations* const automations = new PluginAutomations;
  return *automations;
}

void PluginAutomations::reconcile(const QList<InstalledPlugin>& installed) {
  bool dropped = false;
  for (auto grant = grants_.begin(); grant != grants_.end();) {
    if (stillAllowed(installed, std::get<0>(*grant), std::get<1>(*grant))) {
      ++grant;
    } else {
      grant = grants_.erase(grant);
      dropped = true;
    }
  }
  // Walks backwards because an erase shifts only the later elements, which have been visited
  // already. Both vectors lose the same index and so stay in step.
  for (std::size_t index = reports_.size(); index-- > 0;) {
    if (stillAllowed(installed, reports_[index].id, reportGenerations_[index])) continue;
    reports_.erase(reports_.begin() + qsizetype(index));
    reportGenerations_.erase(reportGenerations_.begin() + qsizetype(index));
    dropped = true;
  }
  if (active_ && !stillAllowed(installed, active_->id, active_->generation)) {
    active_.reset();
    dropped = true;
  }
  if (dropped) emit changed();
}

void PluginAutomations::userCommandDidBegin() { cancelActive(); }

void PluginAutomations::cancelActive() {
  if (!active_) return;
  active_.reset();
  emit changed();
}

void PluginAutomations::addReport(const InstalledPlugin& plugin, const QString& workspace, const QString& text) {
  // Both vectors grow before the signal, so a slot that calls reconcile() finds a generation for
  // each report.
  reports_.push_back(Report{plugin.manifest.id(), plugin.manifest.name(), workspace, text});
  reportGenerations_.push_back(plugin.generation);
  emit changed();
}

bool PluginAutomations::isGranted(const InstalledPlugin& plugin, const QString& root) const {
  // The root is compared as an exact string, so another spelling of the same folder is a different
  // grant.
  return grants_.contains(Grant{plugin.manifest.id(), plugin.generation, root});
}

void PluginAutomations::setGranted(const InstalledPlugin& plugin, const QString& root, bool granted) {
  const Grant grant{plugin.manifest.id(), plugin.generation, root};
  // The set itself tells whether anything changed, so granting twice or revoking a missing grant
  // emits nothing.
  const bool changedNow = granted ? grants_.insert(grant).second : grants_.erase(grant) > 0;
  if (changedNow) emit changed();
}

}  // namespace nv
