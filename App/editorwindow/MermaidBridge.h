// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The editor's diagram service: "mermaid" fences drawn by the diagram
// library in the theme's colours, and fences in a plugin's language drawn
// by the plugin fence renderers. `generation` is the render token: it moves
// by one whenever the drawings may change (colours, plugins, a finished
// background render), and the editor then draws its diagrams again.
// One per editor pane, shared with every configuration the pane builds.
// Main thread only.
#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "App/pluginpanels/PluginEditorContributions.h"
#include "Editor/documents/DiagramPalette.h"
#include "MarkdownEngine/services/EditorServices.h"
#include "Platform/runtime/Observation.h"

namespace nv {

class PluginFenceRenderer;
class PluginScriptFenceRenderer;

class MermaidBridge final : public platform::ObservableObject, public DiagramImageRenderer {
 public:
  using PluginBlocks = QHash<QString, PluginEditorContributions::Fence>;
  // What draws a "mermaid" source.
  using DrawDiagram = std::function<platform::PictureRef(const QString& source, const DiagramAppearance& appearance)>;
  using MakeFenceRenderer = std::function<std::unique_ptr<PluginFenceRenderer>()>;
  using MakeScriptRenderer = std::function<std::unique_ptr<PluginScriptFenceRenderer>()>;

  // Empty arguments stand for the diagram library and the plugin renderers.
  explicit MermaidBridge(DrawDiagram drawDiagram = {}, MakeFenceRenderer makeFenceRenderer = {},
                         MakeScriptRenderer makeScriptRenderer = {});
  ~MermaidBridge() override;

  // Observed as "generation", "isDark", "palette" and "pluginBlocks".
  qint64 generation() const { return generation_.get(); }
  bool isDark() const { return isDark_.get(); }
  const std::optional<DiagramPalette>& palette() const { return palette_.get(); }
  const PluginBlocks& pluginBlocks() const { return pluginBlocks_.get(); }
  platform::ObservationRegistrar& registrar() { return registrar_; }

  // An equal value changes nothing. A new one is stored and moves the
  // generation on; new plugin blocks first reset and drop the script
  // renderer, so the redraw starts without its old results.
  void setIsDark(bool isDark);
  void setPalette(const std::optional<DiagramPalette>& palette);
  void setPluginBlocks(const PluginBlocks& blocks);
  // Resets the script renderer, if one was made, and drops it: its pending
  // results and plugin state go with it.
  void resetScriptRenderer();
  bool hasScriptRenderer() const { return scriptRenderer_ != nullptr; }
  // How the plugin renderers are made from now on (empty: the application's
  // own); those made so far are dropped. For a pane's tests.
  void setPluginRenderers(MakeFenceRenderer makeFenceRenderer, MakeScriptRenderer makeScriptRenderer);

  // --- DiagramImageRenderer
  using DiagramImageRenderer::render;
  // Draws `source` as a "mermaid" diagram, whatever the fence said.
  platform::PictureRef render(const QString& source, const MarkdownEditorTheme& theme) override;
  // "mermaid" exactly, or any language that begins with "norvel-".
  bool acceptsFence(const QString& language) override;
  platform::PictureRef render(const QString& body, const QString& language, const MarkdownEditorTheme& theme) override;
  qint64 renderToken() override { return generation(); }

 private:
  platform::PictureRef renderMermaid(const QString& source);
  platform::PictureRef renderPluginFence(const QString& language, const QString& source,
                                         const MarkdownEditorTheme& theme);
  PluginFenceRenderer& pluginRenderer();
  void bumpGeneration();

  DrawDiagram drawDiagram_;
  MakeFenceRenderer makeFenceRenderer_;
  MakeScriptRenderer makeScriptRenderer_;
  platform::ObservationRegistrar registrar_{this};
  platform::Observed<qint64> generation_;
  platform::Observed<bool> isDark_;
  platform::Observed<std::optional<DiagramPalette>> palette_;
  platform::Observed<PluginBlocks> pluginBlocks_;
  // Made on first need; the fence renderer lives as long as the bridge.
  std::unique_ptr<PluginFenceRenderer> pluginRenderer_;
  std::unique_ptr<PluginScriptFenceRenderer> scriptRenderer_;
};

}  // namespace nv
