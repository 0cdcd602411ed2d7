// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A drag over a view: the data, where it is (in the receiving view's own
// coordinates), what the source allows and the keys held.
#include <QMimeData>
#include <QPointF>
#include <Qt>

namespace nv::platform {

enum class DragOperation { none, copy, move };

struct DragInfo {
  const QMimeData* mimeData = nullptr;
  QPointF location;
  Qt::DropActions possibleActions = Qt::CopyAction;
  Qt::KeyboardModifiers modifiers;
  // True when the drag started in the receiving text view.
  bool fromSelf = false;
};

}  // namespace nv::platform
