// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/window/CommandGroup.h"

#include <QCoreApplication>

namespace nv::platform {

// Sorts the places of the command table into menus and gives the menus their titles. Both
// functions are plain lookups without state: a place belongs to one menu, several places may share
// a menu, and a title is translated afresh at each call. A new place or menu needs a case here, or
// it gets the value after the switch.
CommandMenu menuOf(CommandPlace place) {
  switch (place) {
    case CommandPlace::fileNewItem:
    case CommandPlace::fileAfterNewItem:
    case CommandPlace::fileSave:
    case CommandPlace::filePrint:
    case CommandPlace::fileClose:
    case CommandPlace::fileQuit:
      return CommandMenu::file;
    case CommandPlace::editUndo:
    case CommandPlace::editPasteboard:
    case CommandPlace::editTextEditing:
    case CommandPlace::editSettings:
      return CommandMenu::edit;
    case CommandPlace::viewSidebar:
    case CommandPlace::viewToolbar:
      return CommandMenu::view;
    case CommandPlace::format:
      return CommandMenu::format;
    case CommandPlace::plugins:
      return CommandMenu::plugins;
    case CommandPlace::windowTabs:
      return CommandMenu::window;
    case CommandPlace::help:
      return CommandMenu::help;
  }
  // Reached only by a value that has no case above; it counts as File.
  return CommandMenu::file;
}

// The titles are looked up under the translation context "CommandTable", which the translation
// files must match.
QString menuTitle(CommandMenu menu) {
  switch (menu) {
    case CommandMenu::file:
      return QCoreApplication::translate("CommandTable", "File");
    case CommandMenu::edit:
      return QCoreApplication::translate("CommandTable", "Edit");
    case CommandMenu::view:
      return QCoreApplication::translate("CommandTable", "View");
    case CommandMenu::format:
      return QCoreApplication::translate("CommandTable", "Format");
    case CommandMenu::plugins:
      return QCoreApplication::translate("CommandTable", "Plugins");
    case CommandMenu::window:
      return QCoreApplication::translate("CommandTable", "Window");
    case CommandMenu::help:
      return QCoreApplication::translate("CommandTable", "Help");
  }
  return {};
}

}  // namespace nv::platform
