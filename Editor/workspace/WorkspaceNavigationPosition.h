// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A place in an edited document as the editor captures it: its selection,
// the scroll position and a hash of the text it was taken from. The
// workspace session stores it with a history entry and hands it back
// unchanged; only the editor reads it.
#include <QList>
#include <QPointF>

#include "Platform/text/Range.h"
#include "Platform/textview/TextViewTypes.h"

namespace nv {

struct WorkspaceNavigationPosition {
  QList<platform::Range> selectedRanges;
  platform::Affinity selectionAffinity = platform::Affinity::downstream;
  QPointF scrollOrigin;
  qint64 textHash = 0;
  // Kept from an earlier run, whose text hashes differ: the place is taken
  // for whatever text the document holds now, its ranges cut to fit.
  bool fromEarlierRun = false;
  // The length of the text it was taken from, when known (kept with a place
  // from an earlier run): a text saved a moment before or after the place
  // was kept moves the place by the difference.
  qint64 textLength = -1;
};

}  // namespace nv
