// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/pluginpanels/PluginFenceRenderer.h"

#include <QImage>
#include <cmath>

#include "App/pluginpanels/PluginFenceRendererBlockView.h"
#include "Editor/plugins/RawValues.h"
#include "MarkdownEngine/syntax/theme/MarkdownEditorTheme.h"
#include "Platform/runtime/EffectiveAppearance.h"
#include "Platform/runtime/MainThread.h"

namespace nv {

// Turns a fence body into a picture: it looks in the cache, and on a miss parses the body, lays it
// out as a BlockView, paints it and stores the result. A body over the size limit or one that
// fails to parse takes the fault path instead, which bypasses the cache. The cached pictures
// belong to a single theme and appearance, so a change of either empties the cache before the
// lookup.
PluginFenceRenderer::PluginFenceRenderer() : cache_(countLimit, costLimit) {}

PluginFenceRenderer::~PluginFenceRenderer() = default;

platform::PictureRef PluginFenceRenderer::image(const QString& source, Renderer kind,
                                                const MarkdownEditorTheme& theme) {
  Q_ASSERT(platform::isMainThread());
  // System colours resolve per appearance: a change of either draws anew.
  const platform::Appearance appearance = platform::EffectiveAppearance::instance().current();
  const auto faultLine = [&]() -> platform::PictureRef {
    const std::optional<QString> message = fault(source, kind);
    return message ? faultImage(source, *message, theme, appearance) : nullptr;
  };
  if (source.toUtf8().size() > maxSourceBytes) return faultLine();
  if (!theme_ || !(*theme_ == theme) || appearance_ != appearance) {
    theme_ = std::make_unique<MarkdownEditorTheme>(theme);
    appearance_ = appearance;
    cache_.clear();
  }
  QString key(rawValue(kind));
  // Ends the renderer's name, so that name and body cannot run together into the key of another
  // pair.
  key += QChar(u'\0');
  key += source;
  if (platform::PictureRef cached = cache_.object(key)) return cached;

  const std::optional<Body> content = body(source, kind);
  if (!content) return faultLine();
  const BlockView view(*content, theme, appearance);
  QImage image = view.image();
  if (image.isNull()) return nullptr;
  // Four bytes per pixel of the bitmap: 225 by 64 costs 57600.
  const qint64 cost = qint64(std::ceil(view.size().width())) * qint64(std::ceil(view.size().height())) * 4;
  platform::PictureRef picture = platform::Picture::fromImage(std::move(image));
  if (!picture) return nullptr;
  cache_.insert(key, picture, cost);
  return picture;
}

}  // namespace nv
