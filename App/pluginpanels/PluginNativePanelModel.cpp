// SPDX-License-Identifier: GPL-3.0-or-later
#include <utility>

#include "App/pluginpanels/PluginNativePanel.h"
#include "Platform/runtime/MainThread.h"

namespace nv {

// Holds what the panel shows together with the callbacks its views use, and tells observers when
// they are set. The panel fills in content and callbacks; the view reads them and hands user
// actions back through send(), which calls the panel's action. Closing the panel clears that
// action, so a late send() does nothing.
PluginNativePanel::Model::Model(QString name, PluginScope scope, bool hasSelection, Mode mode,
                                std::optional<QString> workspaceName, std::optional<QString> permissionSummary)
    : name_(std::move(name)),
      scope_(scope),
      hasSelection_(hasSelection),
      mode_(mode),
      workspaceName_(std::move(workspaceName)),
      permissionSummary_(std::move(permissionSummary)) {
  Q_ASSERT(platform::isMainThread());
}

void PluginNativePanel::Model::setContent(Content content) {
  Q_ASSERT(platform::isMainThread());
  content_.set(std::move(content));
}

void PluginNativePanel::Model::setCopied(bool copied) {
  Q_ASSERT(platform::isMainThread());
  // A second successful copy leaves the value as it was and so tells no observer.
  copied_.setIfChanged(copied);
}

void PluginNativePanel::Model::setAction(std::function<void(const Event&)> action) {
  Q_ASSERT(platform::isMainThread());
  // Stored without a comparison, since two std::function objects cannot be compared with each
  // other.
  action_.set(std::move(action));
}

void PluginNativePanel::Model::setCopy(std::function<bool()> copy) {
  Q_ASSERT(platform::isMainThread());
  copy_.set(std::move(copy));
}

void PluginNativePanel::Model::setAuthorizeCopy(std::function<bool()> authorizeCopy) {
  Q_ASSERT(platform::isMainThread());
  authorizeCopy_.set(std::move(authorizeCopy));
}

void PluginNativePanel::Model::send(const Event& event) const {
  Q_ASSERT(platform::isMainThread());
  // A copy: the action may replace or clear itself while it runs.
  if (const std::function<void(const Event&)> action = action_.peek()) action(event);
}

}  // namespace nv
