// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one way the developer tool runs plugin code: the host's restricted
// runtime, handed in by the host. There is no built-in fallback.
#include <QByteArray>
#include <QString>
#include <stop_token>

#include "Editor/plugins/PluginKitError.h"

namespace nv {

class PluginPackage;
struct PluginSnapshot;

// A runtime failure whose script threw ("js-exception"): what it threw and
// its line, as the runtime gave them, for the plugin's author.
class PluginScriptError : public PluginKitError {
 public:
  PluginScriptError(QString code, QString message, QString thrown)
      : PluginKitError(std::move(code), std::move(message)), thrown_(std::move(thrown)) {}
  const QString& thrown() const { return thrown_; }

 private:
  QString thrown_;
};

class PluginExecutor {
 public:
  virtual ~PluginExecutor() = default;

  // Runs the package's command on the snapshot and returns the plugin's
  // output bytes, unread. Called from any thread. Throws PluginKitError for
  // a runtime failure (its code is the runtime's; PluginScriptError when the
  // script threw and the runtime said what), CancellationError once
  // `stop` is requested, or anything else for any other failure.
  virtual QByteArray execute(const PluginPackage& package, const PluginSnapshot& snapshot,
                             std::stop_token stop) const = 0;
};

}  // namespace nv
