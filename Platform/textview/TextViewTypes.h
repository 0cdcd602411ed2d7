// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small value types of the text view: selection affinity and granularity,
// the editing commands keys map to, the description of the event being
// handled, and drag information.
#include <QPointF>
#include <QPointer>
#include <QString>
#include <Qt>

#include "Platform/view/DragInfo.h"

namespace nv::platform {

// Which side of a soft line wrap a caret at the wrap belongs to.
enum class Affinity { upstream, downstream };

enum class SelectionGranularity { character, word, paragraph };

// The editing commands the view performs; the delegate sees each one first.
enum class Command {
  insertNewline,
  insertLineBreak,
  insertTab,
  insertBacktab,
  cancelOperation,
  deleteBackward,
  deleteBackwardByDecomposingPreviousCharacter,
  deleteForward,
  deleteWordBackward,
  deleteWordForward,
  deleteToBeginningOfLine,
  deleteToEndOfLine,
  moveLeft,
  moveRight,
  moveBackward,
  moveForward,
  moveUp,
  moveDown,
  moveWordLeft,
  moveWordRight,
  moveToBeginningOfLine,
  moveToEndOfLine,
  moveToBeginningOfDocument,
  moveToEndOfDocument,
  moveLeftAndModifySelection,
  moveRightAndModifySelection,
  moveUpAndModifySelection,
  moveDownAndModifySelection,
  moveWordLeftAndModifySelection,
  moveWordRightAndModifySelection,
  moveToBeginningOfLineAndModifySelection,
  moveToEndOfLineAndModifySelection,
  moveToBeginningOfDocumentAndModifySelection,
  moveToEndOfDocumentAndModifySelection,
  pageUp,
  pageDown,
  pageUpAndModifySelection,
  pageDownAndModifySelection,
  selectAll,
  copy,
  cut,
  paste,
  pasteAsPlainText,
  undo,
  redo,
};

// What the view is handling right now (valid only while it handles an event).
struct EventInfo {
  enum class Type { none, keyDown, mouseDown, mouseUp, dragging, periodic };
  Type type = Type::none;
  int clickCount = 0;
  Qt::KeyboardModifiers modifiers;
  QPointF windowLocation;
  friend bool operator==(const EventInfo&, const EventInfo&) = default;
};

// A mouse event in the view's own coordinates (the text view's frame origin at 0, 0).
struct MouseEventInfo {
  EventInfo::Type type = EventInfo::Type::mouseDown;
  QPointF location;
  QPointF windowLocation;
  int clickCount = 1;
  Qt::MouseButton button = Qt::LeftButton;
  Qt::KeyboardModifiers modifiers;
  friend bool operator==(const MouseEventInfo&, const MouseEventInfo&) = default;
};

// Menu and key actions whose enabled state the view decides.
enum class StandardAction { undo, redo, cut, copy, paste, pasteAsPlainText, selectAll, del };

}  // namespace nv::platform
