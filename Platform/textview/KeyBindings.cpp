// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/textview/KeyBindings.h"

#include <QKeyEvent>

namespace nv::platform::keybindings {

// Maps one key press to at most one Command, keeping no state between calls. commandFor reads the
// modifiers once and then works in two passes: first the keys that break lines, indent, cancel,
// delete or move, then the letter shortcuts, which need Control without Alt. An empty result means
// the key has no binding here. isMove and extendsSelection sort the resulting commands, the first
// by position in the Command enum and the second by a written-out list, so a new move command has
// to suit both.
std::optional<Command> commandFor(const QKeyEvent& event) {
  const Qt::KeyboardModifiers mods = event.modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
  const bool shift = mods & Qt::ShiftModifier;
  const bool ctrl = mods & Qt::ControlModifier;
  const bool alt = mods & Qt::AltModifier;
  // Alt counts as Control for words: Ctrl+Left and Alt+Left both give moveWordLeft, and with Shift
  // both give moveWordLeftAndModifySelection.
  const bool word = ctrl || alt;
  auto pick = [shift](Command plain, Command extending) { return shift ? extending : plain; };
  // The Linefeed key (what X tools type for a line feed) has no Qt key of
  // its own, only the text; it breaks the line as Return does.
  if (!word && event.text() == QLatin1String("\n")) return Command::insertNewline;
  switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return Command::insertNewline;
    case Qt::Key_Tab:
      return shift ? Command::insertBacktab : Command::insertTab;
    case Qt::Key_Backtab:
      return Command::insertBacktab;
    case Qt::Key_Escape:
      return Command::cancelOperation;
    case Qt::Key_Backspace:
      return word ? Command::deleteWordBackward : Command::deleteBackward;
    case Qt::Key_Delete:
      return word ? Command::deleteWordForward : Command::deleteForward;
    case Qt::Key_Left:
      return word ? pick(Command::moveWordLeft, Command::moveWordLeftAndModifySelection)
                  : pick(Command::moveLeft, Command::moveLeftAndModifySelection);
    case Qt::Key_Right:
      return word ? pick(Command::moveWordRight, Command::moveWordRightAndModifySelection)
                  : pick(Command::moveRight, Command::moveRightAndModifySelection);
    // Here Alt is not a word modifier: Alt+Up moves one line like plain Up, while Ctrl+Up goes to
    // the start of the document.
    case Qt::Key_Up:
      if (ctrl) return pick(Command::moveToBeginningOfDocument, Command::moveToBeginningOfDocumentAndModifySelection);
      return pick(Command::moveUp, Command::moveUpAndModifySelection);
    case Qt::Key_Down:
      if (ctrl) return pick(Command::moveToEndOfDocument, Command::moveToEndOfDocumentAndModifySelection);
      return pick(Command::moveDown, Command::moveDownAndModifySelection);
    case Qt::Key_Home:
      if (ctrl) return pick(Command::moveToBeginningOfDocument, Command::moveToBeginningOfDocumentAndModifySelection);
      return pick(Command::moveToBeginningOfLine, Command::moveToBeginningOfLineAndModifySelection);
    case Qt::Key_End:
      if (ctrl) return pick(Command::moveToEndOfDocument, Command::moveToEndOfDocumentAndModifySelection);
      return pick(Command::moveToEndOfLine, Command::moveToEndOfLineAndModifySelection);
    case Qt::Key_PageUp:
      return pick(Command::pageUp, Command::pageUpAndModifySelection);
    case Qt::Key_PageDown:
      return pick(Command::pageDown, Command::pageDownAndModifySelection);
    default:
      break;
  }
  // Plain A, Alt+A and Ctrl+Alt+A all stop here with no command.
  if (!ctrl || alt) return std::nullopt;
  switch (event.key()) {
    case Qt::Key_A:
      // The std::optional wrapper gives both arms a common type; std::nullopt and a bare Command
      // have none and would not compile.
      return shift ? std::nullopt : std::optional(Command::selectAll);
    case Qt::Key_C:
      return shift ? std::nullopt : std::optional(Command::copy);
    case Qt::Key_X:
      return shift ? std::nullopt : std::optional(Command::cut);
    case Qt::Key_V:
      return shift ? Command::pasteAsPlainText : Command::paste;
    case Qt::Key_Z:
      return shift ? Command::redo : Command::undo;
    case Qt::Key_Y:
      return shift ? std::nullopt : std::optional(Command::redo);
    default:
      return std::nullopt;
  }
}

// Relies on the enum order: the moves must stay in one unbroken run from moveLeft to
// pageDownAndModifySelection. A move declared outside that run is missed, and another command
// placed inside it counts as a move.
bool isMove(Command command) { return command >= Command::moveLeft && command <= Command::pageDownAndModifySelection; }

// An extending command missing from this list falls to the default and is taken for a plain move.
bool extendsSelection(Command command) {
  switch (command) {
    case Command::moveLeftAndModifySelection:
    case Command::moveRightAndModifySelection:
    case Command::moveUpAndModifySelection:
    case Command::moveDownAndModifySelection:
    case Command::moveWordLeftAndModifySelection:
    case Command::moveWordRightAndModifySelection:
    case Command::moveToBeginningOfLineAndModifySelection:
    case Command::moveToEndOfLineAndModifySelection:
    case Command::moveToBeginningOfDocumentAndModifySelection:
    case Command::moveToEndOfDocumentAndModifySelection:
    case Command::pageUpAndModifySelection:
    case Command::pageDownAndModifySelection:
      return true;
    default:
      return false;
  }
}

}  // namespace nv::platform::keybindings
