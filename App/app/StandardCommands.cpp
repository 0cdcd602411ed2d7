// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/app/StandardCommands.h"

#include <QCoreApplication>

#include "App/shell/DefaultFolder.h"
#include "Platform/runtime/ActionRouter.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/WindowEnvironment.h"
#include "Platform/window/WindowFrame.h"

namespace nv {

namespace {

using platform::CommandItem;
using platform::CommandPlace;

// Supplies the application's standard menu items: quit, editing, settings, window and tab
// handling, and About. Editing items carry only an action name, which the action router validates
// and sends along the focus chain, so this code knows nothing of the view that handles them.
// Window items find the key window or its frame anew whenever they are checked or run. Quit,
// settings and About call functions handed in by the owner. Titles are translated while build()
// runs, so a change of language shows only after another build.
QString standardTitle(const char* title) { return QCoreApplication::translate("StandardCommands", title); }

// An item that sends `action` to whoever takes it on the focus chain.
CommandItem routedItem(const char* title, const QKeySequence& shortcut, const QString& action) {
  // Both closures keep their own copy of the action name, since the item outlives this call.
  // Validation and sending are separate lookups, so each follows the focus of its own moment.
  return CommandItem::action(
      standardTitle(title), shortcut, [action] { return platform::actionrouter::validate(action); },
      [action] { platform::actionrouter::send(action); });
}

platform::SceneWindow* standardKeyWindow() { return platform::WindowEnvironment::shared().keyWindow(); }

// The key window's frame when it shows more than one tab.
platform::WindowFrame* tabbedKeyFrame() {
  // Null covers three cases alike: no key window, a key window without a frame, and a frame with a
  // single page. The tab items use it as their condition, the pointer converting to true or false:
  // two pages enable them, one does not.
  platform::SceneWindow* window = standardKeyWindow();
  platform::WindowFrame* frame = window ? window->frame() : nullptr;
  return frame && frame->pages().size() > 1 ? frame : nullptr;
}

}  // namespace

StandardCommands::StandardCommands(Actions actions) : actions_(std::move(actions)) {}

void StandardCommands::build(platform::CommandItems& items) {
  const QString appName = DefaultFolder::appName();
  // The closure copies the function out of actions_ and so does not depend on this group staying
  // alive. It is tested before the call because invoking an empty std::function throws; settings
  // and About below do the same.
  items.add(CommandPlace::fileQuit,
            CommandItem::action(QCoreApplication::translate("StandardCommands", "Quit %1").arg(appName),
                                QKeySequence(Qt::CTRL | Qt::Key_Q), {}, [quit = actions_.quit] {
                                  if (quit) quit();
                                }));

  // QT_TRANSLATE_NOOP only marks the literal for Qt's translation tools and returns it unchanged;
  // standardTitle does the lookup later. The context given here must stay the same as the one used
  // there, or the title would not be found and would appear untranslated.
  items.add(CommandPlace::editUndo, routedItem(QT_TRANSLATE_NOOP("StandardCommands", "Undo"),
                                               QKeySequence(Qt::CTRL | Qt::Key_Z), QStringLiteral("undo")));
  items.add(CommandPlace::editUndo, routedItem(QT_TRANSLATE_NOOP("StandardCommands", "Redo"),
                                               QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QStringLiteral("redo")));
  items.add(CommandPlace::editPasteboard, routedItem(QT_TRANSLATE_NOOP("StandardCommands", "Cut"),
                                                     QKeySequence(Qt::CTRL | Qt::Key_X), QStringLiteral("cut")));
  items.add(CommandPlace::editPasteboard, routedItem(QT_TRANSLATE_NOOP("StandardCommands", "Copy"),
                                                     QKeySequence(Qt::CTRL | Qt::Key_C), QStringLiteral("copy")));
  items.add(CommandPlace::editPasteboard, routedItem(QT_TRANSLATE_NOOP("StandardCommands", "Paste"),
                                                     QKeySequence(Qt::CTRL | Qt::Key_V), QStringLiteral("paste")));
  items.add(CommandPlace::editPasteboard, routedItem(QT_TRANSLATE_NOOP("StandardCommands", "Select All"),
                                                     QKeySequence(Qt::CTRL | Qt::Key_A), QStringLiteral("selectAll")));
  items.add(CommandPlace::editSettings,
            CommandItem::action(QCoreApplication::translate("StandardCommands", "Settings…"),
                                QKeySequence(Qt::CTRL | Qt::Key_Comma), {}, [open = actions_.openSettings] {
                                  if (open) open();
                                }));

  items.add(CommandPlace::windowTabs, CommandItem::action(
                                          QCoreApplication::translate("StandardCommands", "Minimize"),
                                          QKeySequence(Qt::CTRL | Qt::Key_M), [] { return standardKeyWindow(); },
                                          [] {
                                            // The key window is looked up again because it can
                                            // change between the enabled check and the choice of
                                            // the item. It is the frame that is minimized, taking
                                            // all its tabs along, and a window without one is left
                                            // alone.
                                            if (platform::SceneWindow* window = standardKeyWindow();
                                                window && window->frame()) {
                                              window->frame()->showMinimized();
                                            }
                                          }));
  items.add(CommandPlace::windowTabs, CommandItem::separator());
  items.add(CommandPlace::windowTabs, CommandItem::action(
                                          QCoreApplication::translate("StandardCommands", "Show Previous Tab"),
                                          QKeySequence(Qt::CTRL | Qt::Key_PageUp), [] { return tabbedKeyFrame(); },
                                          [] {
                                            // Fetched again for the same reason: the frame may
                                            // have lost its second tab since the item was enabled,
                                            // and then nothing happens.
                                            if (platform::WindowFrame* frame = tabbedKeyFrame())
                                              frame->selectPreviousTab();
                                          }));
  items.add(CommandPlace::windowTabs, CommandItem::action(
                                          QCoreApplication::translate("StandardCommands", "Show Next Tab"),
                                          QKeySequence(Qt::CTRL | Qt::Key_PageDown), [] { return tabbedKeyFrame(); },
                                          [] {
                                            if (platform::WindowFrame* frame = tabbedKeyFrame()) frame->selectNextTab();
                                          }));
  items.add(CommandPlace::windowTabs, CommandItem::action(
                                          QCoreApplication::translate("StandardCommands", "Move Tab to New Window"), {},
                                          [] { return tabbedKeyFrame(); },
                                          [] {
                                            // A non-null frame implies a key window, since
                                            // tabbedKeyFrame() starts from it, and that makes the
                                            // dereference on the next line valid. A frame's only
                                            // tab is not moved, as it already has a window to
                                            // itself.
                                            if (tabbedKeyFrame())
                                              platform::WindowFrame::moveTabToNewWindow(*standardKeyWindow());
                                          }));
  // Takes neither a shortcut nor a condition, and acts on the frames as a whole instead of the key
  // window.
  items.add(CommandPlace::windowTabs,
            CommandItem::action(QCoreApplication::translate("StandardCommands", "Merge All Windows"), {}, {},
                                [] { platform::WindowFrame::mergeAllWindows(); }));

  // The name is inserted after translation, so translators keep the %1 and place it where their
  // language needs it.
  items.add(CommandPlace::help,
            CommandItem::action(QCoreApplication::translate("StandardCommands", "About %1").arg(appName), {}, {},
                                [about = actions_.showAbout] {
                                  if (about) about();
                                }));
}

}  // namespace nv
