#pragma once
// Draws the body of a plugin's fenced block (text, a table or a bar chart)
// as a picture in the editor's colours. One per owner; main thread only.
#include <QString>

#include "Editor/plugins/PluginContributions.h"
#include "Platform/graphics/Picture.h"

namespace nv {

struct MarkdownEditorTheme;

class PluginFenceRenderer {
 public:
  PluginFenceRenderer() = default;
  virtual ~PluginFenceRenderer() = default;
  PluginFenceRenderer(const PluginFenceRenderer&) = delete;
  PluginFenceRenderer& operator=(const PluginFenceRenderer&) = delete;

  // The picture of `body` drawn as `kind`, or nothing when the body cannot
  // be drawn. No body is drawn yet: every request answers nothing.
  virtual platform::PictureRef image(const QString& body, PluginContributions::Block::Renderer kind,
                                     const MarkdownEditorTheme& theme);
};

}  // namespace nv
