// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/editorwindow/MermaidBridge.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include "App/plugincontrol/PluginController.h"
#include "App/pluginpanels/PluginFenceRenderer.h"
#include "App/pluginpanels/PluginScriptFenceRenderer.h"
#include "Editor/documents/DiagramRenderer.h"
#include "Platform/runtime/MainThread.h"

namespace nv {

namespace {

using FenceKind = PluginContributions::Block::Renderer;

// Draws a fence according to its language: mermaid sources go to the draw function, other
// languages are looked up in the plugin blocks. A plugin's fence is drawn by the fence renderer
// directly, or, for a script, once the script renderer has its text. Until then the picture is
// null; the ready callback moves the generation on, so that the editor asks again and the text can
// be found. The setters compare before they store, which keeps equal values from causing a redraw.
QLatin1StringView mermaidLanguage() { return QLatin1StringView("mermaid"); }
QLatin1StringView pluginLanguagePrefix() { return QLatin1StringView("norvel-"); }

std::unique_ptr<PluginFenceRenderer> makeFenceRendererOfApp() { return std::make_unique<PluginFenceRenderer>(); }

// Script fences run their plugin through the application's controller.
std::unique_ptr<PluginScriptFenceRenderer> makeControllerScriptRenderer() {
  // The controller is looked up at each render, not when the renderer is made.
  return std::make_unique<PluginScriptFenceRenderer>(
      [](QString pluginID, QUuid generation, QString language, QString source) {
        return PluginController::shared().renderFence(std::move(pluginID), generation, std::move(language),
                                                      std::move(source));
      });
}

}  // namespace

// Empty functions are replaced here, so the calls further down need no check. The observed values
// are built with the registrar, which is therefore declared before them.
MermaidBridge::MermaidBridge(DrawDiagram drawDiagram, MakeFenceRenderer makeFenceRenderer,
                             MakeScriptRenderer makeScriptRenderer)
    : drawDiagram_(drawDiagram ? std::move(drawDiagram) : DrawDiagram(&DiagramRenderer::image)),
      makeFenceRenderer_(makeFenceRenderer ? std::move(makeFenceRenderer) : MakeFenceRenderer(&makeFenceRendererOfApp)),
      makeScriptRenderer_(makeScriptRenderer ? std::move(makeScriptRenderer)
                                             : MakeScriptRenderer(&makeControllerScriptRenderer)),
      generation_(registrar_, QStringLiteral("generation"), 0),
      isDark_(registrar_, QStringLiteral("isDark"), false),
      palette_(registrar_, QStringLiteral("palette")),
      pluginBlocks_(registrar_, QStringLiteral("pluginBlocks")) {}

// Defined here because the unique_ptr members need the complete renderer types to delete them.
MermaidBridge::~MermaidBridge() = default;

void MermaidBridge::setIsDark(bool isDark) {
  if (isDark_.peek() == isDark) return;
  isDark_.set(isDark);
  bumpGeneration();
}

void MermaidBridge::setPalette(const std::optional<DiagramPalette>& palette) {
  if (palette_.peek() == palette) return;
  palette_.set(palette);
  bumpGeneration();
}

void MermaidBridge::setPluginBlocks(const PluginBlocks& blocks) {
  if (pluginBlocks_.peek() == blocks) return;
  pluginBlocks_.set(blocks);
  // Must come before the generation moves, or a redraw could still meet the old renderer. The
  // plain fence renderer stays, since it is given source and kind with each call.
  resetScriptRenderer();
  bumpGeneration();
}

void MermaidBridge::setPluginRenderers(MakeFenceRenderer makeFenceRenderer, MakeScriptRenderer makeScriptRenderer) {
  // Both renderers go, so the next fence makes its own with the new factories. The generation is
  // left alone: this call by itself asks for no redraw.
  resetScriptRenderer();
  pluginRenderer_.reset();
  makeFenceRenderer_ = makeFenceRenderer ? std::move(makeFenceRenderer) : MakeFenceRenderer(&makeFenceRendererOfApp);
  makeScriptRenderer_ =
      makeScriptRenderer ? std::move(makeScriptRenderer) : MakeScriptRenderer(&makeControllerScriptRenderer);
}

void MermaidBridge::resetScriptRenderer() {
  // Repeated calls do nothing until a script fence has made a new renderer.
  if (!scriptRenderer_) return;
  scriptRenderer_->reset();
  scriptRenderer_.reset();
}

platform::PictureRef MermaidBridge::render(const QString& source, const MarkdownEditorTheme& /*theme*/) {
  Q_ASSERT(platform::isMainThread());
  return renderMermaid(source);
}

// Only the name is checked, case-sensitively, not whether a plugin provides it: "norvel-x" without
// a block is accepted here and then drawn as a null picture.
bool MermaidBridge::acceptsFence(const QString& language) {
  return language == mermaidLanguage() || language.startsWith(pluginLanguagePrefix());
}

platform::PictureRef MermaidBridge::render(const QString& body, const QString& language,
                                           const MarkdownEditorTheme& theme) {
  Q_ASSERT(platform::isMainThread());
  if (language == mermaidLanguage()) return renderMermaid(body.trimmed());
  // A plugin's fence keeps its body as written: a table's last row may end
  // in an empty cell.
  return renderPluginFence(language, body, theme);
}

platform::PictureRef MermaidBridge::renderMermaid(const QString& source) {
  const std::optional<DiagramPalette>& colors = palette();
  // A palette wins over the dark flag, which decides only while no palette is set.
  const DiagramAppearance appearance = colors     ? DiagramAppearance::palette(*colors)
                                       : isDark() ? DiagramAppearance::dark()
                                                  : DiagramAppearance::light();
  return drawDiagram_(source, appearance);
}

platform::PictureRef MermaidBridge::renderPluginFence(const QString& language, const QString& source,
                                                      const MarkdownEditorTheme& theme) {
  const PluginBlocks& blocks = pluginBlocks();
  const auto entry = blocks.constFind(language);
  if (entry == blocks.cend()) return nullptr;
  // Copied out of the table, so the fence stays valid even if the blocks are replaced while a
  // renderer runs.
  const PluginEditorContributions::Fence fence = *entry;
  if (fence.renderer != FenceKind::script) return pluginRenderer().image(source, fence.renderer, theme);

  if (!scriptRenderer_) scriptRenderer_ = makeScriptRenderer_();
  // A finished render moves the generation on, on the main thread, while
  // the bridge still exists.
  auto onReady = [bridge = QPointer<MermaidBridge>(this)] {
    const auto bump = [bridge] {
      if (bridge) bridge->bumpGeneration();
    };
    // Off the main thread the bridge must not be touched, so the bump is queued on the application
    // object and checks the pointer when it runs there. Without an application object it is
    // dropped.
    if (platform::isMainThread()) {
      bump();
    } else if (QCoreApplication* app = QCoreApplication::instance()) {
      QMetaObject::invokeMethod(app, bump, Qt::QueuedConnection);
    }
  };
  const std::optional<QString> text = scriptRenderer_->result(fence, language, source, std::move(onReady));
  if (!text) return nullptr;
  // The script's output is drawn as plain text fence content, whatever the fence's own kind.
  return pluginRenderer().image(*text, FenceKind::text, theme);
}

PluginFenceRenderer& MermaidBridge::pluginRenderer() {
  if (!pluginRenderer_) pluginRenderer_ = makeFenceRenderer_();
  return *pluginRenderer_;
}

// The value itself carries no meaning; only its difference from the last one seen does.
void MermaidBridge::bumpGeneration() { generation_.set(generation_.peek() + 1); }

}  // namespace nv
