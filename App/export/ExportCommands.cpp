// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/export/ExportCommands.h"

#include <QCoreApplication>

#include "App/chrome/EditorFocusKeys.h"
#include "App/editorwindow/DocumentActions.h"
#include "App/export/DocumentExport.h"
#include "Platform/window/FocusedValues.h"
#include "Platform/window/KeyEquivalent.h"

namespace nv {

namespace {

using platform::CommandItem;
using platform::CommandPlace;
using platform::KeyEquivalent;
using platform::KeyModifier;

// Kept in the platform's own form; build turns it into a key sequence for the menu item.
constexpr KeyEquivalent printShortcut{Qt::Key_P, unsigned(KeyModifier::command)};

const DocumentActions* focusedDocumentActions() {
  // An absent value becomes nullptr, so callers need only one test for "no document".
  return platform::FocusedValues::current().value(documentActionsKey()).value_or(nullptr);
}

// What choosing the item does: `command` on the document focused then, if any.
std::function<void()> onFocusedDocument(void (*command)(const DocumentActions&)) {
  // Captures the command alone and looks the document up when the item is chosen, since the focus
  // may have moved after the menu was built. The pointer is used only for this call.
  return [command] {
    if (const DocumentActions* actions = focusedDocumentActions()) command(*actions);
  };
}

}  // namespace

void ExportCommands::build(platform::CommandItems& items) {
  // Shared by the submenu and all three actions; each call asks for the focused document anew.
  const auto hasDocument = [] { return focusedDocumentActions() != nullptr; };
  // The items are added in menu order, with a separator before and after the group.
  items.add(CommandPlace::filePrint, CommandItem::separator());
  // The submenu carries the same condition as its entries. The empty braces leave PDF and HTML
  // without a shortcut; only Print has one.
  items.add(CommandPlace::filePrint,
            CommandItem::submenu(QCoreApplication::translate("ExportCommands", "Export"),
                                 {CommandItem::action(QCoreApplication::translate("ExportCommands", "PDF\u2026"), {},
                                                      hasDocument, onFocusedDocument(DocumentExport::exportPDF)),
                                  CommandItem::action(QCoreApplication::translate("ExportCommands", "HTML\u2026"), {},
                                                      hasDocument, onFocusedDocument(DocumentExport::exportHTML))},
                                 hasDocument));
  items.add(CommandPlace::filePrint, CommandItem::action(QCoreApplication::translate("ExportCommands", "Print\u2026"),
                                                         platform::keySequence(printShortcut), hasDocument,
                                                         onFocusedDocument(DocumentExport::printDocument)));
  items.add(CommandPlace::filePrint, CommandItem::separator());
}

}  // namespace nv
