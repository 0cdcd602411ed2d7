// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The small window of a plugin tool shown outside the sidebar: titled,
// closable and resizable with no minimise button, 560 × 420, showing the
// tool's content in the editor theme's window colours. It is not deleted
// when closed: its owner is told of the close and deletes it later. Main
// thread only.
#include <QString>
#include <QWidget>
#include <functional>

#include "Editor/plugins/PluginToolView.h"

namespace nv {

class PluginToolContent;
struct InstalledPlugin;

// The tool's title, then " · " and the plugin's name unless the two are equal.
QString toolWindowTitle(const PluginToolView& tool, const InstalledPlugin& plugin);

class PluginToolWindow : public QWidget {
 public:
  using ActionHandler = std::function<void(const QString& actionId)>;

  static constexpr int width = 560;
  static constexpr int height = 420;

  PluginToolWindow(const PluginToolView& tool, const InstalledPlugin& plugin, ActionHandler onAction);

  PluginToolContent* content() const { return content_; }
  // Called from the close event, before the window hides.
  void setCloseHandler(std::function<void()> handler) { closeHandler_ = std::move(handler); }
  // Centres the window on the available area of `source`'s screen (the
  // primary screen without one).
  void centreOn(const QWidget* source);
  // Shows, raises and activates it.
  void makeKeyAndOrderFront();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  PluginToolContent* content_;
  std::function<void()> closeHandler_;
};

}  // namespace nv
