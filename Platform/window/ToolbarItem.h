// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One item of a scene window's toolbar: what it shows (a label and a named
// symbol, with its help text as the tool tip), where it stands (the column it
// belongs to, at the start of that column's items or in their flow) and what
// it is (an action shown as a button, or a widget such as a menu button).
// Items are known by their identifier. Main thread only.
#include <QAction>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace nv::platform {

struct ToolbarItem {
  // The column of a split window the item belongs to; the sidebar's come first.
  enum class Column { sidebar, detail };
  // Navigation items stand at the start of their column's items.
  enum class Placement { automatic, navigation };

  QString identifier;
  Column column = Column::detail;
  Placement placement = Placement::automatic;
  // One of the two: an action (the window does not own it), or a widget (the
  // window takes it, and deletes it once no list holds it any more).
  QPointer<QAction> action;
  QPointer<QWidget> widget;
  QString label;
  QString symbolName;
  QString helpText;
  bool enabled = true;
  // A toolbar that follows a user's arrangement starts with the items shown
  // by default; the others wait in its palette.
  bool shownByDefault = true;
  // False: the user can neither remove nor move the item.
  bool customizable = true;

  bool operator==(const ToolbarItem&) const = default;
};

}  // namespace nv::platform
