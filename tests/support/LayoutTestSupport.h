// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A storage and a layout manager over it, with DejaVu Sans attributes.
#include <QFont>
#include <QFontMetricsF>
#include <memory>

#include "Platform/layout/LayoutManager.h"

namespace nv::platform::test {

// Builds laid-out text for tests: the font and attribute helpers style a string, Stack joins it to
// a manager, and its accessors lay out on demand.
inline QFont sans(qreal size = 16) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPointSizeF(size);
  return font;
}

inline AttributeDict body(qreal size = 16) { return AttributeDict{{AttrKey::font, sans(size)}}; }

inline AttributeDict withStyle(const AttributeDict& attributes, const ParagraphStyle& style) {
  return attributes.with(AttrKey::paragraphStyle, QVariant::fromValue(style));
}

struct Stack {
  // Declared before the manager, so it is destroyed after the manager that was given its address.
  TextStorage storage;
  LayoutManager manager;
  explicit Stack(const AttributedString& text, qreal width = 600) : storage(text) {
    manager.textContainer().setSize(QSizeF(width, TextContainer::unlimited));
    manager.setTextStorage(&storage);
  }
  explicit Stack(const QString& text, qreal width = 600) : Stack(AttributedString(text, body()), width) {}

  LayoutFragment& laidOut(qsizetype location) {
    // Layout must come before the lookup; the location needs a fragment, because the result is
    // dereferenced.
    manager.ensureLayout(Range(location, 0));
    return *manager.fragmentForLocation(location);
  }
  QRectF frame(qsizetype location) { return laidOut(location).layoutFragmentFrame(); }
};

}  // namespace nv::platform::test
