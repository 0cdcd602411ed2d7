// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The record of one user plugin command: the plugin as installed when it
// started, the captured source its edits apply to, the snapshot the plugin
// sees, the window it belongs to and what the run learns on the way.
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "App/plugincontrol/PluginController.h"
#include "Editor/plugins/PluginSnapshot.h"
#include "Platform/runtime/NotificationCenter.h"

namespace nv {

class MarkdownSourceTransaction;
class PluginNativePanel;

class PluginController::Invocation {
 public:
  // Why the command ended early, and whether running it again may help.
  struct Failure {
    QString message;
    bool retryable = false;
    bool operator==(const Failure&) const = default;
  };

  Invocation(QUuid id, InstalledPlugin plugin, std::shared_ptr<MarkdownSourceTransaction> transaction,
             PluginSnapshot snapshot, qsizetype offset, platform::SceneWindow* window, std::function<bool()> canEdit,
             std::function<bool()> canRetry);
  ~Invocation();
  Invocation(const Invocation&) = delete;
  Invocation& operator=(const Invocation&) = delete;

  QUuid id;
  InstalledPlugin plugin;
  std::shared_ptr<MarkdownSourceTransaction> transaction;
  PluginSnapshot snapshot;
  // UTF-16 offset of the snapshot's text in the document.
  qsizetype offset = 0;
  QPointer<platform::SceneWindow> window;
  std::function<bool()> canEdit;
  std::function<bool()> canRetry;
  std::shared_ptr<PluginNativePanel> panel;
  // Text output kept for copying.
  std::optional<QString> output;
  std::optional<Failure> failure;
  // Disconnected with the invocation.
  std::vector<QMetaObject::Connection> observers;
  // The document-change observers on the default notification centre;
  // removed when the run ends, and with the invocation at the latest.
  std::vector<platform::NotificationCenter::Token> notificationObservers;
};

}  // namespace nv
