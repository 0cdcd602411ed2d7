// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a cell's table menu was built for: the editor, its document binding
// and parse, the exact text and the table with the clicked cell. An item
// chosen after any of them changed does nothing.
#include <QMetaType>
#include <QPointer>
#include <QString>

#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/tables/TableMenuAction.h"
#include "MarkdownEngine/view/NativeTextView.h"

namespace nv {

struct TableMenuTarget {
  QPointer<NativeTextView> textView;
  quint64 bindingGeneration = 0;
  quint64 parseGeneration = 0;
  QString source;
  NativeTextViewCoordinator::LocatedTable selection;
  friend bool operator==(const TableMenuTarget&, const TableMenuTarget&) = default;
};

struct TargetedTableMenuAction {
  TableMenuAction action;
  TableMenuTarget target;
  friend bool operator==(const TargetedTableMenuAction&, const TargetedTableMenuAction&) = default;
};

}  // namespace nv

Q_DECLARE_METATYPE(nv::TargetedTableMenuAction)
