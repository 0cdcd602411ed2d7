#pragma once
// Where plugin tool views live: one per window, in the workspace sidebar or
// a small tool window. This form hosts no tools yet, so closing a window's
// tool finds nothing; its close hook lets callers and tests see the calls.
// Main thread only; one shared instance, made on first use.
#include <functional>

class QWidget;

namespace nv {

class PluginToolHost {
 public:
  using CloseHook = std::function<void(QWidget* window)>;

  static PluginToolHost& shared();

  // Removes the tool registered for `window` and closes its tool window.
  void close(QWidget* window);
  void setCloseHook(CloseHook hook) { closeHook_ = std::move(hook); }

 private:
  CloseHook closeHook_;
};

}  // namespace nv
