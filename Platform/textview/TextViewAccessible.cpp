// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/textview/TextViewAccessible.h"

#include <mutex>

#include "Platform/textview/TextView.h"

namespace nv::platform {

// Exposes a text view to Qt's accessibility layer as editable, multi-line text. The factory builds
// one adapter per view on request, and the adapter keeps no text or selection of its own: queries
// read the view's current string and ranges, and edits and selection changes go back through the
// view. Offsets are positions in the view's string, with ends exclusive. In the other direction,
// the free functions at the end announce text and selection changes to assistive clients.
TextViewAccessible::TextViewAccessible(TextView* view) : QAccessibleWidget(view, QAccessible::EditableText) {}

// The downcast holds because the constructor accepts only a TextView as the widget.
TextView* TextViewAccessible::view() const { return static_cast<TextView*>(widget()); }

// Each cast to the exact base matters: the result travels as void*, and with several base classes
// the subobjects sit at different addresses. The editing interface is offered only while the view
// is editable, so the answer can change during the adapter's life.
void* TextViewAccessible::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
  if (type == QAccessible::EditableTextInterface && view()->isEditable()) {
    return static_cast<QAccessibleEditableTextInterface*>(this);
  }
  return QAccessibleWidget::interface_cast(type);
}

QAccessible::State TextViewAccessible::state() const {
  QAccessible::State state = QAccessibleWidget::state();
  state.editable = view()->isEditable();
  state.readOnly = !view()->isEditable();
  state.multiLine = true;
  state.selectableText = view()->isSelectable();
  return state;
}

QString TextViewAccessible::text(QAccessible::Text type) const {
  if (type == QAccessible::Value) return view()->string();
  return QAccessibleWidget::text(type);
}

int TextViewAccessible::childCount() const { return int(view()->accessibilityChildren().size()); }

QAccessibleInterface* TextViewAccessible::child(int index) const {
  const QList<QObject*> children = view()->accessibilityChildren();
  // An index out of range gives null; the check and the lookup use the same fetched list.
  if (index < 0 || index >= children.size()) return nullptr;
  return QAccessible::queryAccessibleInterface(children[index]);
}

void TextViewAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
  *startOffset = *endOffset = 0;
  const QList<Range>& ranges = view()->selectedRanges();
  // Both outputs are already zero here, so a bad index reports 0 to 0.
  if (selectionIndex < 0 || selectionIndex >= selectionCount()) return;
  *startOffset = int(ranges[selectionIndex].location);
  *endOffset = int(ranges[selectionIndex].end());
}

// A lone empty range is just the caret and counts as no selection; a list of several ranges is
// counted in full.
int TextViewAccessible::selectionCount() const {
  const QList<Range>& ranges = view()->selectedRanges();
  return ranges.size() == 1 && ranges.front().isEmpty() ? 0 : int(ranges.size());
}

void TextViewAccessible::addSelection(int startOffset, int endOffset) {
  // With only a caret present, start from an empty list so that the new range replaces the caret
  // instead of joining it.
  QList<Range> ranges = selectionCount() ? view()->selectedRanges() : QList<Range>{};
  ranges.append(Range::fromBounds(startOffset, endOffset));
  view()->setSelectedRanges(ranges, Affinity::downstream, false);
}

void TextViewAccessible::removeSelection(int selectionIndex) {
  QList<Range> ranges = view()->selectedRanges();
  if (selectionIndex < 0 || selectionIndex >= ranges.size()) return;
  const Range removed = ranges.takeAt(selectionIndex);
  // Removing the last range leaves a caret at its start, so the list passed on is not empty:
  // dropping 4 to 7 leaves an empty range at 4.
  if (ranges.isEmpty()) ranges.append(Range(removed.location, 0));
  view()->setSelectedRanges(ranges, Affinity::downstream, false);
}

void TextViewAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
  QList<Range> ranges = view()->selectedRanges();
  // The index is checked against the raw list, not selectionCount(), so index 0 also works on a
  // lone caret and turns it into a selection.
  if (selectionIndex < 0 || selectionIndex >= ranges.size()) return;
  ranges[selectionIndex] = Range::fromBounds(startOffset, endOffset);
  view()->setSelectedRanges(ranges, Affinity::downstream, false);
}

int TextViewAccessible::cursorPosition() const { return int(view()->selectedRange().end()); }

void TextViewAccessible::setCursorPosition(int position) { view()->setSelectedRange(Range(position, 0)); }

QString TextViewAccessible::text(int startOffset, int endOffset) const {
  const QString& text = view()->string();
  startOffset = std::clamp(startOffset, 0, int(text.size()));
  // The end is clamped against the already clamped start, so the length can't be negative. With 10
  // characters, 8 to 20 yields 8 to 10, and 6 to 2 yields an empty string.
  endOffset = std::clamp(endOffset, startOffset, int(text.size()));
  return text.mid(startOffset, endOffset - startOffset);
}

int TextViewAccessible::characterCount() const { return int(view()->string().size()); }

QRect TextViewAccessible::characterRect(int offset) const {
  Range actual;
  // The offset just past the last character has no glyph to measure, so an empty range is used
  // there.
  return view()->firstRectForCharacterRange(Range(offset, offset < characterCount() ? 1 : 0), &actual).toAlignedRect();
}

int TextViewAccessible::offsetAtPoint(const QPoint& point) const {
  // The point arrives in screen coordinates and passes through widget coordinates to the view's
  // own before the hit test.
  const QPointF local = view()->viewFromWidget(view()->mapFromGlobal(QPointF(point)));
  const qsizetype index = view()->characterIndexAtPoint(local);
  return index == NotFound ? -1 : int(index);
}

void TextViewAccessible::scrollToSubstring(int startIndex, int endIndex) {
  // A reversed pair collapses to an empty range at the start index.
  view()->scrollRangeToVisible(Range::fromBounds(startIndex, std::max(startIndex, endIndex)));
}

QString TextViewAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
  *startOffset = *endOffset = offset;
  return {};
}

void TextViewAccessible::deleteText(int startOffset, int endOffset) {
  view()->replaceCharacters(Range::fromBounds(startOffset, endOffset), QString());
}

void TextViewAccessible::insertText(int offset, const QString& text) {
  view()->replaceCharacters(Range(offset, 0), text);
}

void TextViewAccessible::replaceText(int startOffset, int endOffset, const QString& text) {
  view()->replaceCharacters(Range::fromBounds(startOffset, endOffset), text);
}

namespace accessibility {

namespace {

QAccessibleInterface* factory(const QString& /*className*/, QObject* object) {
  // Null for other objects lets Qt go on to its other factories.
  if (auto* view = qobject_cast<TextView*>(object)) return new TextViewAccessible(view);
  return nullptr;
}

}  // namespace

void install() {
  static std::once_flag once;
  std::call_once(once, [] { QAccessible::installFactory(factory); });
}

void textChanged(TextView* view) {
  if (!QAccessible::isActive()) return;
  QAccessibleEvent event(view, QAccessible::TextUpdated);
  QAccessible::updateAccessibility(&event);
}

void selectionChanged(TextView* view) {
  if (!QAccessible::isActive()) return;
  // The caret is reported at the selection's end, matching cursorPosition(): a selection from 4 to
  // 7 sends cursor 7, then selection 4 to 7.
  QAccessibleTextCursorEvent cursor(view, int(view->selectedRange().end()));
  QAccessible::updateAccessibility(&cursor);
  const Range range = view->selectedRange();
  QAccessibleTextSelectionEvent selection(view, int(range.location), int(range.end()));
  QAccessible::updateAccessibility(&selection);
}

}  // namespace accessibility
}  // namespace nv::platform
