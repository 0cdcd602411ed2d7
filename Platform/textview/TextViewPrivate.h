// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Internal state types of TextView, shared by its source files.
#include <QPointer>
#include <optional>

#include "Platform/text/AttributedString.h"
#include "Platform/textview/TextView.h"

namespace nv::platform {

// The undo of one change: the range the change left, in the text after it,
// and the text that stood there before.
struct TextView::UndoRecord {
  Range affected;
  AttributedString original;
};

// The view whose undo or redo is running, for the time it runs (main thread).
QPointer<TextView>& undoingTextView();

// One press-drag-release of the primary button.
struct TextView::MouseSession {
  MouseEventInfo down;
  SelectionGranularity granularity = SelectionGranularity::character;
  // The unit range the session started from; drags extend from it.
  Range anchor;
  QPointF lastLocation;
  // Where the pointer last was on the widget: autoscroll keeps it there.
  QPointF lastWidgetLocation;
  bool dragged = false;
  // A plain click on a link run: its value and index.
  std::optional<std::pair<AttrValue, qsizetype>> link;
  // The press landed in the selection: a drag moves the text out.
  bool mayDragText = false;
};

// Sets the current event for the time an event is handled.
class TextView::CurrentEventScope {
 public:
  CurrentEventScope(TextView& view, EventInfo info) : view_(view), saved_(view.currentEvent_) {
    view_.currentEvent_ = info;
  }
  ~CurrentEventScope() { view_.currentEvent_ = saved_; }
  CurrentEventScope(const CurrentEventScope&) = delete;
  CurrentEventScope& operator=(const CurrentEventScope&) = delete;

 private:
  TextView& view_;
  EventInfo saved_;
};

}  // namespace nv::platform
