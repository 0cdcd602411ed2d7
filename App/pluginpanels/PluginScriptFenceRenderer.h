#pragma once
// The texts a plugin computes for its "script" fenced blocks: answered at
// once from what is known, while unknown blocks are rendered in the
// background; `onReady` then tells the owner, on the main thread, to ask
// again. One per owner; main thread only.
#include <QString>
#include <functional>
#include <optional>

#include "App/pluginpanels/PluginEditorContributions.h"

namespace nv {

class PluginScriptFenceRenderer {
 public:
  PluginScriptFenceRenderer() = default;
  virtual ~PluginScriptFenceRenderer() = default;
  PluginScriptFenceRenderer(const PluginScriptFenceRenderer&) = delete;
  PluginScriptFenceRenderer& operator=(const PluginScriptFenceRenderer&) = delete;

  // The plugin's text for this block when it is known; nothing otherwise.
  // Nothing is rendered yet: every request answers nothing and queues no
  // render, so `onReady` is never called.
  virtual std::optional<QString> result(const PluginEditorContributions::Fence& fence, const QString& language,
                                        const QString& source, std::function<void()> onReady);
  // Forgets every result and stops the renders still waiting or running.
  virtual void reset();
};

}  // namespace nv
