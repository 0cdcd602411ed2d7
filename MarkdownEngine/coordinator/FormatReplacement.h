// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one edit step of the format actions: the text view is asked, the
// storage changes and the view is told, with the coordinator's
// programmatic-edit mark set. False when the view refused the change.
#include <QString>

#include "Platform/text/Range.h"

namespace nv {

class NativeTextView;
class NativeTextViewCoordinator;

// Marks the coordinator's changes as its own while it lives, then restores
// the mark it found.
class ProgrammaticEditScope {
 public:
  explicit ProgrammaticEditScope(NativeTextViewCoordinator& coordinator);
  ~ProgrammaticEditScope();
  ProgrammaticEditScope(const ProgrammaticEditScope&) = delete;
  ProgrammaticEditScope& operator=(const ProgrammaticEditScope&) = delete;

 private:
  NativeTextViewCoordinator& coordinator_;
  bool previous_;
};

// Replaces `range` with `replacement` in the typing attributes, except the
// `kept` text, which reappears at `keptOffset` of the replacement with its
// current attributes (skipped when it does not fit).
bool replaceKeepingText(NativeTextViewCoordinator& coordinator, NativeTextView& view, platform::Range range,
                        const QString& replacement, qsizetype keptOffset, platform::Range kept);
// Replaces `range` with `replacement` through the view's plain replacement.
bool replacePlainly(NativeTextViewCoordinator& coordinator, NativeTextView& view, platform::Range range,
                    const QString& replacement);

}  // namespace nv
