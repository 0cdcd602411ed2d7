// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/window/KeyEquivalent.h"

namespace nv::platform {

// Turns a key and its modifier flags into a single-chord QKeySequence by testing each flag against
// a table; an unknown key gives an empty sequence.
QKeySequence keySequence(const KeyEquivalent& equivalent) {
  if (equivalent.key == Qt::Key_unknown) return {};
  struct Mapping {
    KeyModifier modifier;
    Qt::KeyboardModifier key;
  };
  static constexpr Mapping mapping[] = {
      {KeyModifier::command, Qt::ControlModifier},
      {KeyModifier::option, Qt::AltModifier},
      {KeyModifier::shift, Qt::ShiftModifier},
      {KeyModifier::control, Qt::MetaModifier},
  };
  Qt::KeyboardModifiers modifiers;
  for (const Mapping& m : mapping) {
    // command | shift is 1 | 4 = 5 and sets Ctrl and Shift.
    if (equivalent.modifiers & unsigned(m.modifier)) modifiers |= m.key;
  }
  return QKeySequence(QKeyCombination(modifiers, equivalent.key));
}

}  // namespace nv::platform
