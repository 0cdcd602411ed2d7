// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the text view asks of its delegate when the wrap width changed: the
// editor's coordinator re-renders the table pictures and restyles what
// depends on the width. A delegate that is not one re-renders nothing.
#include <QList>

#include "Platform/text/Range.h"

namespace nv {

class TableWidthRestyler {
 public:
  virtual ~TableWidthRestyler() = default;
  // Re-renders the table pictures for the current wrap width; answers the table ranges it used.
  virtual QList<platform::Range> rerenderTablesForWidth() = 0;
  // The width-dependent restyle; false when it cannot run now.
  virtual bool restyleForWidthChange() = 0;
  virtual bool isRebuildingDocument() const = 0;
  virtual bool isWritingToolsActive() const = 0;
};

}  // namespace nv
