// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A group of menu commands and the items it builds: actions (a title, an
// optional key sequence, an enabled test, a checked test for a toggle and
// what choosing it does), separators and submenus, each put at a named
// place of a named menu. A group builds its items afresh whenever the
// command table asks. Main thread only.
#include <QKeySequence>
#include <QList>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

namespace nv::platform {

// The menus of a window's menu bar, in their order on the bar.
enum class CommandMenu { file, edit, view, format, plugins, window, help };

// The places inside the menus, in their order within each menu.
enum class CommandPlace {
  fileNewItem,
  fileAfterNewItem,
  fileSave,
  // Export and printing.
  filePrint,
  fileClose,
  fileQuit,
  editUndo,
  editPasteboard,
  // After the pasteboard items: what changes the selected text.
  editTextEditing,
  editSettings,
  viewSidebar,
  viewToolbar,
  format,
  plugins,
  windowTabs,
  help,
};

CommandMenu menuOf(CommandPlace place);
// The menu's localised title ("File", "Edit"…).
QString menuTitle(CommandMenu menu);

struct CommandItem {
  enum class Kind { action, separator, submenu };
  using Test = std::function<bool()>;

  Kind kind = Kind::action;
  QString title;
  QKeySequence shortcut;
  // Further keys that choose the same item (a zoom key with and without Shift).
  QList<QKeySequence> alternateShortcuts;
  // Absent: always enabled. A submenu's test greys out its title too.
  Test isEnabled;
  // Present only for a toggle.
  Test isChecked;
  std::function<void()> perform;
  QList<CommandItem> children;

  static CommandItem action(QString title, QKeySequence shortcut, Test isEnabled, std::function<void()> perform) {
    CommandItem item;
    item.title = std::move(title);
    item.shortcut = std::move(shortcut);
    item.isEnabled = std::move(isEnabled);
    item.perform = std::move(perform);
    return item;
  }
  static CommandItem toggle(QString title, QKeySequence shortcut, Test isEnabled, Test isChecked,
                            std::function<void()> perform) {
    CommandItem item = action(std::move(title), std::move(shortcut), std::move(isEnabled), std::move(perform));
    item.isChecked = std::move(isChecked);
    return item;
  }
  static CommandItem separator() {
    CommandItem item;
    item.kind = Kind::separator;
    return item;
  }
  static CommandItem submenu(QString title, QList<CommandItem> children, Test isEnabled = {}) {
    CommandItem item;
    item.kind = Kind::submenu;
    item.title = std::move(title);
    item.children = std::move(children);
    item.isEnabled = std::move(isEnabled);
    return item;
  }
};

// What a group adds while it builds: items in the order added, each at its place.
class CommandItems {
 public:
  void add(CommandPlace place, CommandItem item) { items_.emplace_back(place, std::move(item)); }
  const std::vector<std::pair<CommandPlace, CommandItem>>& items() const { return items_; }

 private:
  std::vector<std::pair<CommandPlace, CommandItem>> items_;
};

class CommandGroup {
 public:
  virtual ~CommandGroup() = default;
  // Adds the group's items; may read focused values and observed properties.
  virtual void build(CommandItems& items) = 0;
};

}  // namespace nv::platform
