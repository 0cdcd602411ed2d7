// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Policies of the editor view that only the view reads: spell checking,
// scroll bars, insets, overscroll and drag scrolling.

#include <algorithm>
#include <cmath>

namespace nv {

// Where a text view with a reading width sits: its width, its x in its
// container and the width of its text container.
struct ReadingColumn {
  double viewWidth = 0;
  double originX = 0;
  double textContainerWidth = 1;
  friend bool operator==(const ReadingColumn&, const ReadingColumn&) = default;
};

// The text column for `readingWidth` (without the insets), a horizontal text
// inset h, the clip view's width W (0 or less when not known yet) and the
// width of the container that centres the view: min(readingWidth + 2h,
// max(W - 56, 2h + 160)); without a known W, readingWidth + 2h when finite,
// else 2h + 660.
inline ReadingColumn readingColumn(double readingWidth, double horizontalInset, double clipWidth,
                                   double containerWidth) {
  const double h2 = 2 * horizontalInset;
  double width;
  if (clipWidth > 0) {
    width = std::min(readingWidth + h2, std::max(clipWidth - 56, h2 + 160));
  } else {
    width = std::isfinite(readingWidth + h2) ? readingWidth + h2 : h2 + 660;
  }
  const double origin = std::max(0.0, std::floor((containerWidth - width) / 2));
  return {width, origin, std::max(1.0, width - h2)};
}

struct SpellCheckingPolicy {
  bool continuousSpellChecking = true;
  bool grammarChecking = true;
  bool automaticSpellingCorrection = true;
  bool automaticQuoteSubstitution = true;

  static SpellCheckingPolicy defaults() { return {}; }
  friend bool operator==(const SpellCheckingPolicy&, const SpellCheckingPolicy&) = default;
};

struct ScrollersPolicy {
  bool hasVerticalScroller = true;
  bool hasHorizontalScroller = false;
  bool autohidesScrollers = true;

  static ScrollersPolicy defaults() { return {true, false, true}; }
  static ScrollersPolicy hidden() { return {false, false, true}; }
  static ScrollersPolicy vertical() { return {true, false, true}; }
  static ScrollersPolicy both() { return {true, true, true}; }
  static ScrollersPolicy alwaysVisible() { return {true, false, false}; }
};

// Inset of the text inside the text view, on each side.
struct TextInsets {
  double horizontal = 0;
  double vertical = 0;

  static TextInsets defaults() { return {}; }
};

// Content insets of the editor's scroll view.
struct SafeAreaInsets {
  double top = 0;
  double leading = 0;
  double trailing = 0;
  double bottom = 0;

  static SafeAreaInsets defaults() { return {}; }
};

// Empty space allowed below the last line.
struct OverscrollPolicy {
  double percent = 0.5;  // of the visible height
  double maxPoints = 450;
  double minPoints = 40;                  // wins over maxPoints
  double activationStartFraction = 0.15;  // content taller than this starts the space
  double activationRangeFraction = 0.85;  // full size this much later

  static OverscrollPolicy defaults() { return {}; }
};

// Automatic scrolling while a selection is dragged near a window edge.
struct DragSelectionPolicy {
  double movementThreshold = 5;
  double edgeTriggerDistance = 5;
  double scrollStepPerTick = 12;
  double ticksPerSecond = 60;

  static DragSelectionPolicy defaults() { return {}; }
};

}  // namespace nv
