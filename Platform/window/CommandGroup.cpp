#include "Platform/window/CommandGroup.h"

#include <QCoreApplication>

namespace nv::platform {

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
  return CommandMenu::file;
}

QString menuTitle(CommandMenu menu) {
  const auto text = [](const char* title) { return QCoreApplication::translate("CommandTable", title); };
  switch (menu) {
    case CommandMenu::file:
      return text("File");
    case CommandMenu::edit:
      return text("Edit");
    case CommandMenu::view:
      return text("View");
    case CommandMenu::format:
      return text("Format");
    case CommandMenu::plugins:
      return text("Plugins");
    case CommandMenu::window:
      return text("Window");
    case CommandMenu::help:
      return text("Help");
  }
  return {};
}

}  // namespace nv::platform
