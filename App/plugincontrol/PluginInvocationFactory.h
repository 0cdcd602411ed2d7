// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The seam between the plugin runtime and the runner connection: the
// factory makes one PluginRun for each admitted run, from the run's id, the
// package's payload and the input. A run reports its outcome once, from any
// thread: the reply bytes, or one error code. cancel() may come from any
// thread, at most once, before or after the outcome.
#include <QByteArray>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <variant>

#include "Editor/plugins/PluginPackage.h"

namespace nv {

// The reply bytes, or the code the run ended with.
using PluginRunOutcome = std::variant<QByteArray, QString>;

class PluginRun {
 public:
  virtual ~PluginRun() = default;
  virtual void start(std::function<void(PluginRunOutcome)> completion) = 0;
  virtual void cancel() = 0;
  // After a "js-exception" outcome: what the script threw, when known.
  virtual QString thrown() const { return {}; }
};

class PluginInvocationFactory {
 public:
  virtual ~PluginInvocationFactory() = default;
  virtual std::shared_ptr<PluginRun> makeRun(const QUuid& runId, const PluginPackage::Payload& payload,
                                             const QByteArray& input) = 0;
  // Every run ends with "runner-unavailable" at once.
  static std::shared_ptr<PluginInvocationFactory> unavailableRunner();
};

}  // namespace nv
