// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The dialog of a plugin panel, shown as a sheet on the run's window: 700 by
// 600 before its first layout, then as large as its content; titled with
// the plugin's name, object name "norvel.plugin.native", never deleted when
// closed. Escape (reject()) calls `onEscape` and the dialog stays as it is
// (the panel ends it); the window manager's close calls `onClose` and is
// refused, for the same reason. Main thread only.
#include <QDialog>
#include <functional>

namespace nv {

class PluginPanelSheet : public QDialog {
 public:
  static constexpr int initialWidth = 700;
  static constexpr int initialHeight = 600;

  explicit PluginPanelSheet(const QString& name, QWidget* parent = nullptr);

  // Puts `content` in the dialog, which takes its size from it.
  void setContent(QWidget* content);
  void setOnEscape(std::function<void()> onEscape) { onEscape_ = std::move(onEscape); }
  void setOnClose(std::function<void()> onClose) { onClose_ = std::move(onClose); }

  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  std::function<void()> onEscape_;
  std::function<void()> onClose_;
};

}  // namespace nv
