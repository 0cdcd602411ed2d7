// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The area below a workspace window's file sidebar that shows the window's
// sidebar plugin tool: a header with the tool's title and a close button, a
// one-point rule and the tool's content, at most `tallest` points tall, in the
// editor theme's sidebar colours. With no tool it is empty and takes no
// room. A newly shown tool reveals the sidebar column. Main thread only.
#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <functional>

class QLabel;
class QToolButton;

namespace nv {

class CurrentTheme;
class PluginToolContent;
class PluginToolHost;

class PluginToolSidebar : public QWidget {
 public:
  using WindowAccessor = std::function<QWidget*()>;

  static constexpr int tallest = 330;

  // `host` outlives the sidebar.
  PluginToolSidebar(WindowAccessor window, std::function<void()> reveal, PluginToolHost& host,
                    QWidget* parent = nullptr);

  QWidget* toolWindow() const { return window_ ? window_() : nullptr; }
  // Shows the workspace's sidebar if it is hidden.
  void reveal() const {
    if (reveal_) reveal_();
  }
  PluginToolHost& host() const { return host_; }

  // The id of the entry shown; null with none.
  const QUuid& shownEntry() const { return shown_; }
  QLabel* title() const { return title_; }
  QToolButton* closeButton() const { return closeButton_; }
  PluginToolContent* content() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void refresh();
  void applyStyle();

  WindowAccessor window_;
  std::function<void()> reveal_;
  PluginToolHost& host_;
  CurrentTheme* theme_;
  QWidget* header_;
  QLabel* title_;
  QToolButton* closeButton_;
  QWidget* rule_;
  QPointer<PluginToolContent> content_;
  QUuid shown_;
  bool revealedOnce_ = false;
};

}  // namespace nv
