#pragma once
// The area below a workspace window's file sidebar where plugin tools show.
// It keeps how to reach its window and how to reveal the sidebar, for the
// tools that will live in it; with none it takes no room. Main thread only.
#include <QWidget>
#include <functional>

namespace nv {

class PluginToolHost;

class PluginToolSidebar : public QWidget {
 public:
  using WindowAccessor = std::function<QWidget*()>;

  // `host` outlives the sidebar.
  PluginToolSidebar(WindowAccessor window, std::function<void()> reveal, PluginToolHost& host,
                    QWidget* parent = nullptr);

  QWidget* toolWindow() const { return window_ ? window_() : nullptr; }
  // Shows the workspace's sidebar if it is hidden.
  void reveal() const {
    if (reveal_) reveal_();
  }
  PluginToolHost& host() const { return host_; }

 private:
  WindowAccessor window_;
  std::function<void()> reveal_;
  PluginToolHost& host_;
};

}  // namespace nv
