// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The open Markdown check as its controller keeps it: the source snapshot a
// worker checks, the report panel, and the one record of an open check.
// Private to MarkdownCheckController*.cpp. Main thread only.
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QStringView>
#include <QUuid>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "App/plugincontrol/MarkdownCheckController.h"
#include "App/pluginpanels/PluginNativePanel.h"
#include "Editor/plugins/InstalledPlugin.h"
#include "Platform/runtime/NotificationCenter.h"

namespace nv {

class MarkdownSourceTransaction;

namespace platform {
class SceneWindow;
}

namespace markdowncheck {
// The length of `text` in UTF-8, counted without a copy.
qsizetype utf8Length(QStringView text);
// The scene window whose page holds the proxy's text view.
platform::SceneWindow* sceneWindow(const MarkdownEditorProxy& proxy);
bool isTransactionError(const std::exception_ptr& error);
}  // namespace markdowncheck

// One capture of the editor's source; throws the capture's error.
struct MarkdownCheckController::SourceSnapshot {
  explicit SourceSnapshot(MarkdownEditorProxy& proxy);
  // The transaction still validates and the host's text is the same text.
  void verify(const Source& readSource) const;
  void cancel() const;

  std::shared_ptr<MarkdownSourceTransaction> transaction;
  QString source;
};

struct MarkdownCheckController::Invocation {
  Invocation(QUuid id, InstalledPlugin plugin) : id(id), plugin(std::move(plugin)) {}

  QUuid id;
  InstalledPlugin plugin;
  QString documentID;
  Source readSource;
  std::shared_ptr<SourceSnapshot> snapshot;
  std::weak_ptr<MarkdownEditorProxy* const> proxy;
  QPointer<platform::SceneWindow> window;
  std::function<bool()> targetIsCurrent;
  bool targetInvalidated = false;
  std::shared_ptr<PluginNativePanel> panel;
  std::optional<async::TaskHandle<void>> worker;
  bool canRunAgainWithoutSnapshot = true;
  std::optional<QString> report;
  std::vector<platform::NotificationCenter::Token> observers;
  QMetaObject::Connection keyWindowObserver;

  MarkdownEditorProxy* editor() const {
    const auto held = proxy.lock();
    return held ? *held : nullptr;
  }
};

}  // namespace nv
