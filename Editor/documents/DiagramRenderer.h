// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Diagram fences drawn by the bundled diagram library in a JavaScript
// context: the SVG, made self-contained, and a picture drawn from it.
// Drawings (256, least recently used out first) and failed sources (512,
// oldest out first) are remembered, so typing elsewhere never redraws a
// diagram. Main thread only.
#include <QFont>
#include <QHash>
#include <QList>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>

#include "Editor/documents/DiagramPalette.h"
#include "Platform/graphics/Picture.h"

namespace nv::platform {
class JsContext;
}

namespace nv {

struct DiagramSVGDrawing {
  QString svg;
  QSizeF size;
};

// The library's state: one per process, made on first use.
class Dravo {
 public:
  struct Key {
    QString source;
    DiagramAppearance appearance;
    bool operator==(const Key&) const = default;
  };
  struct Drawing {
    QString svg;
    QSizeF size;
    platform::PictureRef image;
  };

  static constexpr qsizetype drawingLimit = 256;
  static constexpr qsizetype failureLimit = 512;

  // `scriptFolder` holds "dravo.global.js"; empty looks in the resources.
  explicit Dravo(QString scriptFolder = {});
  ~Dravo();
  static Dravo& shared();

  // `source` as given (callers trim it); nothing when it cannot be drawn.
  std::optional<Drawing> drawing(const QString& source, const DiagramAppearance& appearance);

  int libraryCalls() const { return libraryCalls_; }

 private:
  bool prepareContext();
  std::optional<Drawing> make(const Key& key);
  void recordFailure(const Key& key);

  QString scriptFolder_;
  QHash<Key, Drawing> drawings_;
  QList<Key> order_;
  QSet<Key> failures_;
  QList<Key> failureOrder_;
  enum class ContextState { notMade, ready, unavailable } contextState_ = ContextState::notMade;
  std::unique_ptr<platform::JsContext> context_;
  int libraryCalls_ = 0;
};

size_t qHash(const Dravo::Key& key, size_t seed = 0);

namespace DiagramRenderer {

// The picture of the diagram (white space and line breaks around the source
// ignored), or nothing.
platform::PictureRef image(const QString& source, const DiagramAppearance& appearance);
// The rewritten SVG and its size in points, or nothing.
std::optional<DiagramSVGDrawing> svg(const QString& source, const DiagramAppearance& appearance);

// The width in points of `text` as the library measures it: `style` bit 1
// bold, bit 4 monospaced; sizes that are not finite and positive are 14.
double nativeTextWidth(const QString& text, double size, qint64 style);
// The font the measurer uses for one of its four font names.
QFont measuringFont(const QString& name, double size);

}  // namespace DiagramRenderer

}  // namespace nv
