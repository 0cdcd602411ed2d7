// SPDX-License-Identifier: GPL-3.0-or-later
// Clipboard, the default context menu and the view's named actions.
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QTextDocument>

#include "Platform/pasteboard/Pasteboard.h"
#include "Platform/runtime/UndoManager.h"
#include "Platform/textview/TextView.h"
#include "Platform/textview/TextViewPrivate.h"

namespace nv::platform {

namespace {

// Carries text between the view and the system clipboard, builds the context menu and runs actions
// given by name. Copying joins the selected ranges into one plain text, while cutting and pasting
// go through the change protocol, so the delegate can refuse them and undo records them. Menu
// items and the string form of validateAction share one StandardAction check, whose paste answers
// are remembered until the clipboard's change count moves.
QString textOf(const QMimeData* data, bool plainOnly) {
  if (!data) return {};
  if (data->hasText()) return data->text();
  if (!plainOnly && data->hasHtml()) {
    QTextDocument document;
    document.setHtml(data->html());
    return document.toPlainText();
  }
  return {};
}

}  // namespace

// Empty ranges are left out, so they add no blank lines: ranges (0, 3) and (8, 2) of "one two
// four" give "one" and "fo" joined by a newline. The caller owns the returned object until
// QClipboard::setMimeData takes it over.
QMimeData* TextView::mimeDataForRanges(const QList<Range>& ranges) const {
  QStringList parts;
  for (Range range : ranges) {
    if (!range.isEmpty()) parts.append(storage_->string().mid(range.location, range.length));
  }
  auto* data = new QMimeData;
  data->setText(parts.join(u'\n'));
  return data;
}

void TextView::copy() {
  const Range selection = selectedRange();
  // A lone caret leaves the clipboard as it is instead of overwriting it with empty text. With
  // several ranges the first may be empty while others hold text, so the copy goes ahead.
  if (selection.isEmpty() && selection_.size() == 1) return;
  QGuiApplication::clipboard()->setMimeData(mimeDataForRanges(selection_));
}

void TextView::cut() {
  if (!editable_ || (selectedRange().isEmpty() && selection_.size() == 1)) return;
  copy();
  breakUndoCoalescing();
  // A copy, so that the deletions below use the very ranges that were approved even if selection_
  // changes in the meantime.
  const QList<Range> ranges = selection_;
  QStringList empty;
  for (qsizetype i = 0; i < ranges.size(); ++i) empty.append(QString());
  // The list form wants one replacement for each range, and the ranges ascending without overlap.
  // It records all of them before the first deletion; a refusal leaves the text alone, though the
  // clipboard is already filled.
  if (!shouldChangeText(ranges, empty)) return;
  ++ownEditDepth_;
  storage_->beginEditing();
  // Last range first, so that the remaining ranges keep their positions. With (2, 3) and (10, 4),
  // deleting at 2 first would move the second range to 7.
  for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) storage_->replaceCharacters(*it, QString());
  storage_->endEditing();
  discardMapping();
  // No deletion moves the start of the first range, so it is a valid caret position afterwards.
  setSelectedRanges({Range(ranges.front().location, 0)}, Affinity::downstream, false);
  --ownEditDepth_;
  if (UndoManager* manager = undoManager()) manager->setActionName(QStringLiteral("Cut"));
  // Announced last, once text, selection and action name are settled, because the delegate and
  // accessibility are told from here.
  didChangeText();
}

// Returns false without an edit when the data yields no text, the view is not editable or the
// change is refused. Coalescing is broken on both sides, so the paste joins neither the typing
// before it nor the typing after it.
bool TextView::readFromMimeData(const QMimeData* data, bool plainOnly) {
  const QString text = textOf(data, plainOnly);
  if (text.isEmpty() || !editable_) return false;
  breakUndoCoalescing();
  if (hasMarkedText()) unmarkText();
  // The selection is read only after the composition has ended. Passing false for typing makes the
  // change announced at once, even with keys queued.
  const bool done = replaceThroughProtocol(selectedRange(), withTypingAttributes(AttributedString(text)), false);
  if (done) {
    if (UndoManager* manager = undoManager()) manager->setActionName(QStringLiteral("Paste"));
  }
  breakUndoCoalescing();
  return done;
}

void TextView::paste() { readFromMimeData(QGuiApplication::clipboard()->mimeData(), false); }

void TextView::pasteAsPlainText() { readFromMimeData(QGuiApplication::clipboard()->mimeData(), true); }

bool TextView::validateAction(StandardAction action) {
  const bool hasSelection = !selectedRange().isEmpty() || selection_.size() > 1;
  switch (action) {
    case StandardAction::undo: {
      UndoManager* manager = undoManager();
      return editable_ && manager && manager->canUndo();
    }
    case StandardAction::redo: {
      UndoManager* manager = undoManager();
      return editable_ && manager && manager->canRedo();
    }
    case StandardAction::cut:
    case StandardAction::del:
      return editable_ && hasSelection;
    case StandardAction::copy:
      return hasSelection;
    case StandardAction::paste:
    case StandardAction::pasteAsPlainText: {
      if (!editable_) return false;
      const quint64 changeCount = Pasteboard::general().changeCount();
      // A new change count drops both remembered answers. Each is worked out again only when asked
      // for, since textOf may have to parse HTML into a document.
      if (pasteMemo_.changeCount != changeCount) pasteMemo_ = {changeCount, {}, {}};
      const bool plainOnly = action == StandardAction::pasteAsPlainText;
      // Two answers are kept because they can differ: a clipboard with HTML and no plain text can
      // be pasted, but not as plain text.
      std::optional<bool>& known = plainOnly ? pasteMemo_.plainText : pasteMemo_.text;
      if (!known) known = !textOf(QGuiApplication::clipboard()->mimeData(), plainOnly).isEmpty();
      return *known;
    }
    case StandardAction::selectAll:
      return selectable_ && storage_->length() > 0;
  }
  return false;
}

QMenu* TextView::menuForEvent(const MouseEventInfo& event) {
  auto* menu = new QMenu(this);
  addSpellingItems(*menu, characterIndexAtPoint(event.location));
  // The enabled state is taken once, while the menu is being built, and does not follow later
  // changes.
  auto add = [&](const QString& title, const char* name, StandardAction action, auto slot) {
    QAction* item = menu->addAction(title, this, slot);
    item->setObjectName(QString::fromLatin1(name));
    item->setEnabled(validateAction(action));
  };
  add(tr("Undo"), "undo", StandardAction::undo, [this] { undo(); });
  add(tr("Redo"), "redo", StandardAction::redo, [this] { redo(); });
  menu->addSeparator();
  add(tr("Cut"), "cut", StandardAction::cut, [this] { cut(); });
  add(tr("Copy"), "copy", StandardAction::copy, [this] { copy(); });
  add(tr("Paste"), "paste", StandardAction::paste, [this] { paste(); });
  menu->addSeparator();
  add(tr("Select All"), "selectAll", StandardAction::selectAll, [this] { selectAll(); });
  menu->addSeparator();
  QMenu* spelling = menu->addMenu(tr("Spelling"));
  spelling->setObjectName(QStringLiteral("spelling"));
  QAction* continuous =
      spelling->addAction(tr("Check Spelling While Typing"), this, [this] { toggleContinuousSpellChecking(); });
  continuous->setObjectName(QStringLiteral("toggleContinuousSpellChecking"));
  continuous->setCheckable(true);
  continuous->setChecked(continuousSpelling_);
  // No grammar item: Hunspell checks words only, and no grammar checker
  // stands behind the grammar preference.
  if (!delegate_) return menu;
  const qsizetype index = characterIndexForInsertionAtPoint(event.location);
  QMenu* chosen = delegate_->menuForEvent(this, menu, event, index);
  // The delegate may return this menu, another one or null. Unless this menu is the one chosen, it
  // is deleted here; a null result makes contextMenuEvent show nothing.
  if (chosen != menu) delete menu;
  return chosen;
}

void TextView::contextMenuEvent(QContextMenuEvent* event) {
  MouseEventInfo info;
  info.type = EventInfo::Type::mouseDown;
  info.location = viewFromWidget(event->pos());
  info.windowLocation = mapTo(window(), event->pos());
  info.button = Qt::RightButton;
  info.modifiers = event->modifiers();
  CurrentEventScope scope(*this, {info.type, 1, info.modifiers, info.windowLocation});
  QMenu* menu = menuForEvent(info);
  if (!menu) return;
  // popup returns while the menu is still open, so nothing here can delete it afterwards; it
  // deletes itself on closing.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}

namespace {

// The del action has no name here, so standardAction never yields it.
constexpr std::pair<const char16_t*, StandardAction> actionNames[] = {
    {u"undo", StandardAction::undo},
    {u"redo", StandardAction::redo},
    {u"cut", StandardAction::cut},
    {u"copy", StandardAction::copy},
    {u"paste", StandardAction::paste},
    {u"pasteAsPlainText", StandardAction::pasteAsPlainText},
    {u"selectAll", StandardAction::selectAll},
};

std::optional<StandardAction> standardAction(const QString& name) {
  for (const auto& [text, action] : actionNames) {
    if (name == QStringView(text)) return action;
  }
  return std::nullopt;
}

}  // namespace

// The names compared here are those performAction handles after the standard ones; a new action
// has to be added in both places.
bool TextView::respondsToAction(const QString& action) const {
  return standardAction(action).has_value() || action == u"centerSelectionInVisibleArea" ||
         action == u"toggleContinuousSpellChecking" || action == u"toggleAutomaticSpellingCorrection" ||
         action == u"toggleAutomaticQuoteSubstitution";
}

// Nothing is validated here: each command does its own checks, and an unknown name matches no
// comparison and does nothing.
void TextView::performAction(const QString& action, QObject* /*sender*/) {
  if (const auto standard = standardAction(action)) {
    switch (*standard) {
      case StandardAction::undo:
        undo();
        return;
      case StandardAction::redo:
        redo();
        return;
      case StandardAction::cut:
        cut();
        return;
      case StandardAction::copy:
        copy();
        return;
      case StandardAction::paste:
        paste();
        return;
      case StandardAction::pasteAsPlainText:
        pasteAsPlainText();
        return;
      case StandardAction::selectAll:
        selectAll();
        return;
      case StandardAction::del:
        return;
    }
  }
  if (action == u"centerSelectionInVisibleArea") centerSelectionInVisibleArea();
  if (action == u"toggleContinuousSpellChecking") toggleContinuousSpellChecking();
  if (action == u"toggleAutomaticSpellingCorrection") toggleAutomaticSpellingCorrection();
  if (action == u"toggleAutomaticQuoteSubstitution") toggleAutomaticQuoteSubstitution();
}

bool TextView::validateAction(const QString& action) const {
  // The enum overload is not const because it fills pasteMemo_, hence the cast. Other known names
  // count as valid whatever the state of the view.
  if (const auto standard = standardAction(action)) return const_cast<TextView*>(this)->validateAction(*standard);
  return respondsToAction(action);
}

}  // namespace nv::platform
