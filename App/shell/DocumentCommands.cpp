// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/shell/DocumentCommands.h"

#include <QCoreApplication>

#include "App/documents/DocumentFile.h"
#include "App/documents/MarkdownDocument.h"
#include "App/shell/AppDocumentController.h"
#include "Platform/files/Paths.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/window/Dialogs.h"
#include "Platform/window/KeyEquivalent.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/WindowEnvironment.h"

namespace nv {

namespace {

using platform::CommandItem;
using platform::CommandPlace;
using platform::KeyEquivalent;
using platform::KeyModifier;

// Fills the File menu with the document items and carries out their actions. build() reads the
// recent files once, while building, but the Close, Save, Save As and Revert items look up the key
// window or document again each time they are checked or run, since it can change in between. The
// actions mostly forward to the controller, the document or the window; openFromPanel() holds the
// one longer flow, from the panel through a filter to the controller. The items keep pointers to
// this object and to the controller, so both must outlive them. The shortcuts here are the single
// place where the keys are set.
struct DocumentShortcuts {
  static constexpr KeyEquivalent newDocument{Qt::Key_N, unsigned(KeyModifier::command)};
  static constexpr KeyEquivalent open{Qt::Key_O, unsigned(KeyModifier::command)};
  static constexpr KeyEquivalent close{Qt::Key_W, unsigned(KeyModifier::command)};
  static constexpr KeyEquivalent save{Qt::Key_S, unsigned(KeyModifier::command)};
  static constexpr KeyEquivalent saveAs{Qt::Key_S, KeyModifier::command | KeyModifier::shift};
};

// Null when no window is key, so every use has to test it.
platform::SceneWindow* keyWindow() { return platform::WindowEnvironment::shared().keyWindow(); }

}  // namespace

DocumentCommands::DocumentCommands(AppDocumentController& controller) : controller_(controller) {}

void DocumentCommands::build(platform::CommandItems& items) {
  Q_ASSERT(platform::isMainThread());
  using platform::keySequence;
  // A plain pointer that the closures copy. It stays valid after build() returns, which a
  // reference to this local would not.
  AppDocumentController* controller = &controller_;
  // Refers to the items by reference, so it may be used only while build() runs and must not be
  // kept in a closure.
  const auto afterNew = [&items](CommandItem item) { items.add(CommandPlace::fileAfterNewItem, std::move(item)); };

  afterNew(CommandItem::action(QCoreApplication::translate("DocumentCommands", "New"),
                               keySequence(DocumentShortcuts::newDocument), {},
                               [controller] { controller->newDocument(); }));
  afterNew(CommandItem::action(QCoreApplication::translate("DocumentCommands", "Open\u2026"),
                               keySequence(DocumentShortcuts::open), {}, [this] { openFromPanel(); }));
  QList<CommandItem> recent;
  for (const QString& path : controller->recentDocumentURLs()) {
    recent.append(CommandItem::action(platform::paths::lastComponent(path), {}, {},
                                      [controller, path] { controller->openPresentingError(path, true); }));
  }
  // Taken before Clear Menu is appended, since the list is never empty after that. It decides on
  // the separator and, copied into the closure, whether Clear Menu is enabled for as long as this
  // build of the menu lasts.
  const bool hasRecent = !recent.isEmpty();
  if (hasRecent) recent.append(CommandItem::separator());
  recent.append(CommandItem::action(
      QCoreApplication::translate("DocumentCommands", "Clear Menu"), {}, [hasRecent] { return hasRecent; },
      [controller] { controller->clearRecentDocuments(); }));
  afterNew(CommandItem::submenu(QCoreApplication::translate("DocumentCommands", "Open Recent"), recent));
  afterNew(CommandItem::separator());

  items.add(CommandPlace::fileClose, CommandItem::action(
                                         QCoreApplication::translate("DocumentCommands", "Close"),
                                         keySequence(DocumentShortcuts::close), [] { return keyWindow() != nullptr; },
                                         [] {
                                           // Asked again rather than relying on the enabled check,
                                           // because the key window can go away between that check
                                           // and the action.
                                           if (platform::SceneWindow* window = keyWindow()) window->performClose();
                                         }));

  // Shared by Save and Save As, which need a key document but not a file. Their actions fetch the
  // document anew and do nothing if it is gone.
  const auto hasDocument = [controller] { return controller->keyDocument() != nullptr; };
  items.add(CommandPlace::fileSave,
            CommandItem::action(QCoreApplication::translate("DocumentCommands", "Save\u2026"),
                                keySequence(DocumentShortcuts::save), hasDocument, [controller] {
                                  if (AppDocument* document = controller->keyDocument()) document->save();
                                }));
  items.add(CommandPlace::fileSave,
            CommandItem::action(QCoreApplication::translate("DocumentCommands", "Save As\u2026"),
                                keySequence(DocumentShortcuts::saveAs), hasDocument, [controller] {
                                  if (AppDocument* document = controller->keyDocument()) document->saveAs();
                                }));
  items.add(CommandPlace::fileSave, CommandItem::action(
                                        QCoreApplication::translate("DocumentCommands", "Revert to Saved"), {},
                                        [controller] {
                                          const AppDocument* document = controller->keyDocument();
                                          // Reverting needs a file to read back and changes to
                                          // discard, so a document that was never saved or has no
                                          // edits leaves the item disabled.
                                          return document && document->fileURL() && document->hasUnsavedChanges();
                                        },
                                        [controller] {
                                          if (AppDocument* document = controller->keyDocument()) {
                                            document->revertToSaved();
                                          }
                                        }));
}

void DocumentCommands::openFromPanel() {
  Q_ASSERT(platform::isMainThread());
  platform::OpenPanelSpec spec;
  spec.canChooseFiles = true;
  spec.canChooseDirectories = false;
  spec.allowsMultipleSelection = true;
  // A key document without a file has no folder to offer, so the panel's directory is then left
  // unset.
  if (const AppDocument* document = controller_.keyDocument(); document && document->fileURL()) {
    spec.directory = platform::paths::deletingLastComponent(*document->fileURL());
  }
  // The panel shows every file; only Markdown and plain text files are opened.
  for (const QString& path : platform::Dialogs::shared().runOpenPanel(spec)) {
    // Each pick is judged on its own: an unsuitable file is skipped without a message and the rest
    // still open.
    if (MarkdownDocument::isReadable(path)) controller_.openPresentingError(path, true);
  }
}

}  // namespace nv
