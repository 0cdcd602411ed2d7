// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/find/FindCommands.h"

#include <QCoreApplication>
#include <QPointer>

#include "App/chrome/EditorFocusKeys.h"
#include "App/find/FindModel.h"
#include "App/find/FolderSearchFocus.h"
#include "App/find/FolderSearchModel.h"
#include "Platform/runtime/ActionRouter.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/window/FocusedValues.h"
#include "Platform/window/KeyEquivalent.h"

namespace nv {

namespace {

using platform::KeyEquivalent;
using platform::KeyModifier;

// Builds the Find submenu from small closures that hold no model. Each lookup goes through the
// focused values at the moment it is needed: once to decide whether an item is enabled, and again
// when it is chosen, because the focus can move or the model vanish in between. The folder search
// goes through one more step, a function that returns the focus request or an empty function. The
// shortcuts come from one table, so that items sharing a key can be compared there.
QString findCommandsTr(const char* text) { return QCoreApplication::translate("FindCommands", text); }

// The one table of the Find items' key equivalents.
struct FindShortcuts {
  // F serves three items, told apart by modifiers alone: Command finds, Command with Option opens
  // the replace row, and Command with Shift searches the folder. A new entry must differ from
  // these in key or modifiers.
  static constexpr KeyEquivalent find{Qt::Key_F, unsigned(KeyModifier::command)};
  static constexpr KeyEquivalent findAndReplace{Qt::Key_F, KeyModifier::command | KeyModifier::option};
  static constexpr KeyEquivalent findNext{Qt::Key_G, unsigned(KeyModifier::command)};
  static constexpr KeyEquivalent findPrevious{Qt::Key_G, KeyModifier::command | KeyModifier::shift};
  static constexpr KeyEquivalent useSelection{Qt::Key_E, unsigned(KeyModifier::command)};
  static constexpr KeyEquivalent jumpToSelection{Qt::Key_J, unsigned(KeyModifier::command)};
  static constexpr KeyEquivalent findInFolder{Qt::Key_F, KeyModifier::command | KeyModifier::shift};
};

FindModel* focusedFindModel() { return platform::FocusedValues::current().value(findModelKey()).value_or(nullptr); }

// The focus request of the folder search the key workspace window publishes.
std::function<void()> focusedFolderSearchFocus() {
  FolderSearchModel* search = platform::FocusedValues::current().value(folderSearchKey()).value_or(nullptr);
  // The empty function is what disables the folder item, since its enabled test only converts the
  // result to bool.
  if (search == nullptr) return {};
  return [search = QPointer<FolderSearchModel>(search)] {
    if (search) search->requestFocus();
  };
}

}  // namespace

FindCommands::FindCommands(FolderSearchFocus folderSearch)
    : folderSearch_(folderSearch ? std::move(folderSearch) : FolderSearchFocus(focusedFolderSearchFocus)) {}

void FindCommands::build(platform::CommandItems& items) {
  Q_ASSERT(platform::isMainThread());
  using platform::CommandItem;
  using platform::keySequence;
  // Passed to the items as a function, so the answer follows the focus instead of being fixed when
  // the menu is built.
  const auto hasModel = [] { return focusedFindModel() != nullptr; };
  // An item that acts on the focused model as it is when chosen.
  const auto onModel = [&](const char* title, const KeyEquivalent& keys, std::function<void(FindModel&)> act) {
    return CommandItem::action(findCommandsTr(title), keySequence(keys), hasModel, [act = std::move(act)] {
      if (FindModel* model = focusedFindModel()) act(*model);
    });
  };

  QList<CommandItem> find;
  // The titles are only marked for translation here, as `onModel` receives them as variables and
  // translates them through `findCommandsTr`.
  find.append(onModel(QT_TRANSLATE_NOOP("FindCommands", "Find\u2026"), FindShortcuts::find,
                      [](FindModel& model) { model.show(false); }));
  find.append(onModel(QT_TRANSLATE_NOOP("FindCommands", "Find and Replace\u2026"), FindShortcuts::findAndReplace,
                      [](FindModel& model) { model.show(true); }));
  find.append(onModel(QT_TRANSLATE_NOOP("FindCommands", "Find Next"), FindShortcuts::findNext,
                      [](FindModel& model) { model.findNext(); }));
  find.append(onModel(QT_TRANSLATE_NOOP("FindCommands", "Find Previous"), FindShortcuts::findPrevious,
                      [](FindModel& model) { model.findPrevious(); }));
  find.append(onModel(QT_TRANSLATE_NOOP("FindCommands", "Use Selection for Find"), FindShortcuts::useSelection,
                      [](FindModel& model) { model.useSelectionForFind(); }));
  // The model only decides whether this item is enabled; the action itself is sent by name through
  // the action router.
  find.append(CommandItem::action(
      QCoreApplication::translate("FindCommands", "Jump to Selection"), keySequence(FindShortcuts::jumpToSelection),
      hasModel, [] { platform::actionrouter::send(QStringLiteral("centerSelectionInVisibleArea")); }));
  find.append(CommandItem::separator());
  // The closures capture this copy rather than `this`, so they stay valid without the
  // `FindCommands` object.
  const FolderSearchFocus folderSearch = folderSearch_;
  find.append(CommandItem::action(
      QCoreApplication::translate("FindCommands", "Find in Folder\u2026"), keySequence(FindShortcuts::findInFolder),
      [folderSearch] { return folderSearch && bool(folderSearch()); },
      [folderSearch] {
        if (!folderSearch) return;
        // The request is fetched anew, and an empty one is skipped because calling an empty
        // `std::function` throws.
        if (const std::function<void()> requestFocus = folderSearch()) requestFocus();
      }));
  items.add(platform::CommandPlace::editTextEditing,
            CommandItem::submenu(QCoreApplication::translate("FindCommands", "Find"), std::move(find)));
}

}  // namespace nv
