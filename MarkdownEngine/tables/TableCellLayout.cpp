// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/tables/TableCellLayout.h"

#include <algorithm>

#include "Platform/layout/LayoutFragment.h"
#include "Platform/layout/LayoutManager.h"
#include "Platform/layout/LineFragment.h"
#include "Platform/layout/TextContainer.h"
#include "Platform/text/ParagraphStyle.h"
#include "Platform/text/TextStorage.h"

namespace nv::MarkdownStyler {

using platform::AttributedString;
using platform::Range;

namespace {

// Left alignment and empty text come back unchanged, so any paragraph style already in the text is
// kept. Otherwise one new style, with only its alignment set, is laid over the full length.
AttributedString cellTextAligned(const AttributedString& text, TableAlignment alignment) {
  if (alignment == TableAlignment::left || text.length() == 0) return text;
  AttributedString aligned = text;
  platform::ParagraphStyle style;
  style.alignment =
      alignment == TableAlignment::center ? platform::TextAlignment::center : platform::TextAlignment::right;
  aligned.addAttribute(platform::AttrKey::paragraphStyle, QVariant::fromValue(style), Range(0, text.length()));
  return aligned;
}

}  // namespace

// The manager is handed a pointer to the storage. Members are destroyed in reverse order, so
// declaring the storage first keeps it alive until the manager is gone; do not swap the two.
struct TableCellLayout::Stack {
  platform::TextStorage storage;
  platform::LayoutManager manager;
  explicit Stack(const AttributedString& text) : storage(text) {}
};

TableCellLayout::TableCellLayout(const AttributedString& text, TableAlignment alignment, double width,
                                 platform::Appearance appearance)
    : stack_(std::make_unique<Stack>(cellTextAligned(text, alignment))) {
  platform::TextContainer& container = stack_->manager.textContainer();
  // A width of 0 or less becomes 1, so the container always has some room to wrap in.
  container.setSize(QSizeF(std::max(1.0, width), platform::TextContainer::unlimited));
  container.setLineFragmentPadding(0);
  stack_->manager.setAppearance(appearance);
  // The stack sits on the heap and is never copied, so this address stays valid for the life of
  // the layout.
  stack_->manager.setTextStorage(&stack_->storage);
  // The full text is laid out here, after size, padding and appearance are set; the const queries
  // below only walk the finished fragments.
  stack_->manager.ensureLayout(stack_->manager.documentRange());
}

// Defined here because deleting the stack needs its complete type, which the header only declares.
TableCellLayout::~TableCellLayout() = default;

void TableCellLayout::forEachLine(
    const std::function<void(const platform::LineFragment&, const QRectF& frame)>& visit) const {
  stack_->manager.enumerateFragments(0, {}, [&](platform::LayoutFragment& fragment) {
    for (const platform::LineFragment& line : fragment.textLineFragments()) visit(line, fragment.layoutFragmentFrame());
    return true;
  });
}

double TableCellLayout::boundingHeight() const {
  double bottom = 0;
  stack_->manager.enumerateFragments(0, {}, [&](platform::LayoutFragment& fragment) {
    // Takes the lowest bottom of all fragments rather than the last one's; without fragments the
    // height stays 0.
    bottom = std::max(bottom, fragment.layoutFragmentFrame().bottom());
    return true;
  });
  return bottom;
}

std::vector<std::optional<Edge>> TableCellLayout::characterEdges() const {
  std::vector<std::optional<Edge>> edges(size_t(stack_->storage.length()));
  stack_->manager.enumerateFragments(0, {}, [&](platform::LayoutFragment& fragment) {
    // Line character ranges count from the fragment's start. For a fragment at 12, character 3 of
    // a line is unit 15 of the cell's text.
    const qsizetype offset = fragment.rangeInElement().location;
    const QRectF frame = fragment.layoutFragmentFrame();
    for (const platform::LineFragment& line : fragment.textLineFragments()) {
      const QRectF bounds = line.typographicBounds();
      const Range characters = line.characterRange();
      for (qsizetype i = characters.location; i < characters.end(); ++i) {
        const qsizetype unit = offset + i;
        if (unit < 0 || unit >= qsizetype(edges.size())) continue;
        // Locations count from the line's start, which alignment may move.
        const double lineX = frame.x() + bounds.x();
        // The right side is the location of the next index, so the last unit of a line asks for
        // the line's end index.
        edges[size_t(unit)] =
            Edge{lineX + line.locationForCharacterAtIndex(i).x(), lineX + line.locationForCharacterAtIndex(i + 1).x(),
                 frame.y() + bounds.y(), bounds.height()};
      }
    }
    return true;
  });
  return edges;
}

std::optional<double> TableCellLayout::firstBaseline() const {
  std::optional<double> baseline;
  stack_->manager.enumerateFragments(0, {}, [&](platform::LayoutFragment& fragment) {
    // Returning true passes over a fragment without lines; the false below stops the walk at the
    // first line found.
    if (fragment.textLineFragments().empty()) return true;
    const platform::LineFragment& line = fragment.textLineFragments().front();
    // Adds the fragment's top, the line's top within it and the baseline within the line: 20, 0
    // and 13 give 33.
    baseline = fragment.layoutFragmentFrame().y() + line.typographicBounds().y() + line.glyphOrigin().y();
    return false;
  });
  return baseline;
}

void TableCellLayout::draw(QPainter& painter, QPointF origin) const {
  stack_->manager.enumerateFragments(0, {}, [&](platform::LayoutFragment& fragment) {
    fragment.draw(painter, origin + fragment.layoutFragmentFrame().topLeft());
    return true;
  });
}

}  // namespace nv::MarkdownStyler
