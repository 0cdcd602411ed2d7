// SPDX-License-Identifier: GPL-3.0-or-later
// Task checkboxes: the box is drawn just left of the invisible "[ ]" or
// "[x]" marker; a press on it writes the other marker into the source.
#include <QRegularExpression>

#include "MarkdownEngine/styling/AttributeKeys.h"
#include "MarkdownEngine/styling/LayoutBridge.h"
#include "MarkdownEngine/styling/TaskCheckbox.h"
#include "MarkdownEngine/syntax/model/AttributeKeys.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "MarkdownEngine/view/NativeTextViewCoordinating.h"
#include "Platform/graphics/Color.h"
#include "Platform/runtime/UndoManager.h"
#include "Platform/text/TextUtil.h"

namespace nv {

using platform::Range;

// Expects a point in text container coordinates and returns the marker's range with its checked
// state. Without a range the whole text is searched; the first box that holds the point wins.
std::optional<NativeTextView::TaskCheckboxHit> NativeTextView::taskCheckbox(QPointF point,
                                                                            std::optional<Range> range) const {
  const std::shared_ptr<LayoutBridge> bridge = layoutBridge.lock();
  const qsizetype length = textStorage().length();
  if (!bridge || length == 0) return std::nullopt;
  const qreal side = taskCheckboxSide(baseFont);
  const Range searched = range ? range->intersection(Range(0, length)) : Range(0, length);
  std::optional<TaskCheckboxHit> hit;
  textStorage().enumerateAttribute(
      attr::taskCheckbox(), searched, {}, [&](const QVariant* value, Range run, bool& stop) {
        if (!value || value->metaType() != QMetaType::fromType<bool>()) return;
        const QRectF marker = bridge->boundingRect(run);
        // A marker not laid out (the zero rectangle) has no box on screen.
        if (marker.isNull()) return;
        // The box ends two points left of the marker and is at least as tall as it is wide. For a
        // marker at x = 40 and a side of 14 it spans 24 to 38.
        const QRectF box(marker.left() - side - 2, marker.top(), side, std::max(marker.height(), side));
        if (!box.contains(point)) return;
        hit = TaskCheckboxHit{run, value->toBool()};
        stop = true;
      });
  return hit;
}

// Returns true once the press has landed on a valid checkbox, even if the text change is then
// refused; false leaves the press to the caller.
bool NativeTextView::toggleTaskCheckbox(const platform::MouseEventInfo& event) {
  if (layoutBridge.expired()) return false;
  const std::optional<TaskCheckboxHit> hit = taskCheckbox(event.location - textContainerOrigin());
  if (!hit) return false;
  static const QRegularExpression marker(QStringLiteral("\\[[ xX]\\]"));
  // The attribute alone is not enough: the text under it must still hold a marker, or the
  // replacement would overwrite something else.
  if (!marker.match(string().mid(hit->range.location, hit->range.length)).hasMatch()) return false;
  const QString replacement = hit->checked ? QStringLiteral("[ ]") : QStringLiteral("[x]");

  auto* coordinator = dynamic_cast<NativeTextViewCoordinating*>(delegate());
  platform::UndoManager* undo = undoManager();
  // Decided once before the edit, so that the beginning and the end of the undo group are always
  // paired, whatever the coordinator would answer afterwards.
  const bool movesDone = coordinator && coordinator->movesDoneTodosAfterToggle() && undo;
  // The group makes the toggle and the following move a single undo step.
  if (movesDone) undo->beginUndoGrouping();
  if (shouldChangeText(hit->range, replacement)) {
    // The attributes must cover the new text, so the length is that of the replacement, not of the
    // old range.
    const Range changed(hit->range.location, replacement.size());
    textStorage().beginEditing();
    textStorage().replaceCharacters(hit->range, replacement);
    // The marker stays invisible until the paragraph is restyled.
    textStorage().addAttribute(attr::taskCheckbox(), !hit->checked, changed);
    textStorage().addAttribute(platform::AttrKey::foregroundColor, QVariant::fromValue(platform::Color::clear()),
                               changed);
    textStorage().endEditing();
    didChangeText();
    layoutViewport();
    // The paragraph is looked up in the text as it stands after the replacement.
    if (coordinator)
      coordinator->restyleDocument({platform::textutil::paragraphRange(string(), changed)}, std::nullopt);
  }
  if (movesDone) {
    // The marker's start is still valid here, because the replacement began at that very location.
    coordinator->moveDoneTodosAfterToggle(hit->range.location);
    undo->endUndoGrouping();
  }
  return true;
}

}  // namespace nv
