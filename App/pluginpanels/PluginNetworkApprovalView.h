// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The approval of a plugin's network request: the title, the destination
// (the method and the host, never the full address), the whole request as
// text in a box that never lets it be copied, then "Cancel" and "Send
// Request". The buttons send `cancel` and `apply` through the panel model;
// Escape cancels, Return presses nothing. Main thread only.
#include <QPointer>
#include <QWidget>

#include "App/appearance/WindowStyle.h"
#include "App/pluginpanels/PluginNativePanel.h"

namespace nv {

class PluginPlainText;

class PluginNetworkApprovalView : public QWidget {
 public:
  static constexpr int requestHeight = 300;

  PluginNetworkApprovalView(const PluginNetworkAccess::Approval& approval, const WindowStyle& style,
                            PluginNativePanel::Model& model, QWidget* parent = nullptr);

  PluginPlainText& request() const { return *request_; }

 private:
  void send(PluginNativePanel::Event::Kind kind) const;

  QPointer<PluginNativePanel::Model> model_;
  PluginPlainText* request_;
};

}  // namespace nv
