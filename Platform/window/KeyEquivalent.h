// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Menu key equivalents written with the design's modifier names, and the
// one mapping of those names to this desktop's keys: Command is Ctrl,
// Option is Alt, Shift is Shift, Control is Meta. A desktop that claims a
// combination is answered by changing keySequence() alone.
#include <QKeySequence>

namespace nv::platform {

enum class KeyModifier : unsigned { command = 1, option = 2, shift = 4, control = 8 };

constexpr unsigned operator|(KeyModifier a, KeyModifier b) { return unsigned(a) | unsigned(b); }
constexpr unsigned operator|(unsigned a, KeyModifier b) { return a | unsigned(b); }

struct KeyEquivalent {
  Qt::Key key = Qt::Key_unknown;
  // KeyModifier flags.
  unsigned modifiers = 0;

  bool operator==(const KeyEquivalent&) const = default;
};

QKeySequence keySequence(const KeyEquivalent& equivalent);

}  // namespace nv::platform
