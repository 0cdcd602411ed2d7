// SPDX-License-Identifier: GPL-3.0-or-later
// The format action messages, the host's format requests on the bus and
// the text view's context menu. Every road runs the same format operation
// as one undo step of its own.
#include <QAction>
#include <QMenu>
#include <QMetaType>
#include <algorithm>
#include <limits>

#include "MarkdownEngine/coordinator/FormatReplacement.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/view/NativeTextView.h"

namespace nv {

using platform::Notification;

namespace {

// Runs `operation` as the coordinator's own edit, undo coalescing broken
// before and after; nothing without a text view.
template <typename Operation>
void formatActionStep(NativeTextViewCoordinator& coordinator, Operation operation) {
  NativeTextView* view = coordinator.textView();
  if (!view) return;
  // Ends the run of typing before the operation, so that undoing the format doesn't also take back
  // the last typed characters.
  view->breakUndoCoalescing();
  // Drops any count left over from earlier edits before the operation starts its own.
  coordinator.pendingEditCount = 0;
  {
    // The inner block ends this scope before the closing undo break below, so the scope covers the
    // operation and nothing after it.
    const ProgrammaticEditScope scope(coordinator);
    operation();
  }
  // Asks for the text view again instead of reusing `view`, because the operation may have changed
  // which view the coordinator holds, or left it with none.
  if (NativeTextView* after = coordinator.textView()) after->breakUndoCoalescing();
}

// A QAction's data as the heading level; 0 for any other sender.
int formatActionHeadingLevel(QObject* sender) {
  // The cast yields null for a null sender as well as for one that isn't a QAction. Data that
  // can't be read as a number also gives 0.
  if (auto* action = qobject_cast<QAction*>(sender)) return action->data().toInt();
  return 0;
}

// The notification's "url" when it is a string, else "".
QString formatActionURL(const Notification& notification) {
  // A missing key gives an invalid QVariant, which fails the type test below and ends up as the
  // empty string.
  const QVariant url = notification.userInfo.value(QStringLiteral("url"));
  return url.typeId() == QMetaType::QString ? url.toString() : QString();
}

// The notification's "level" when it holds an integer; values beyond int
// keep their side of 0.
std::optional<int> formatActionLevel(const Notification& notification) {
  const QVariant level = notification.userInfo.value(QStringLiteral("level"));
  constexpr qint64 largest = std::numeric_limits<int>::max();
  // Switches on the stored type because QVariant would also convert strings, bools and doubles. A
  // level sent as the text "2" is therefore refused, not read as 2.
  switch (level.typeId()) {
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
      // The limit is applied in 64 bits before narrowing: 4294967297 becomes 2147483647, where a
      // bare cast would wrap it to 1.
      return int(std::min<quint64>(level.toULongLong(), quint64(largest)));
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
      // Every negative value becomes -1, so -5 stays below 0 without risk of wrapping. 4294967296
      // becomes 2147483647 and not 0.
      return int(std::clamp<qint64>(level.toLongLong(), -1, largest));
    default:
      return std::nullopt;
  }
}

}  // namespace

// --- Action messages

void NativeTextViewCoordinator::didMarkdownBold(QObject*) {
  formatActionStep(*this, [this] { toggleBold(); });
}
void NativeTextViewCoordinator::didMarkdownItalic(QObject*) {
  formatActionStep(*this, [this] { toggleItalic(); });
}
void NativeTextViewCoordinator::didMarkdownHighlight(QObject*) {
  formatActionStep(*this, [this] { toggleHighlight(); });
}
void NativeTextViewCoordinator::didMarkdownStrikethrough(QObject*) {
  formatActionStep(*this, [this] { toggleStrikethrough(); });
}
void NativeTextViewCoordinator::didMarkdownInlineCode(QObject*) {
  formatActionStep(*this, [this] { toggleInlineCode(); });
}
void NativeTextViewCoordinator::didMarkdownHeading(QObject* sender) {
  // The menu action has to carry its level as data; a sender without one asks for level 0.
  const int level = formatActionHeadingLevel(sender);
  formatActionStep(*this, [this, level] { applyHeadingLevel(level); });
}
void NativeTextViewCoordinator::didMarkdownUnorderedList(QObject*) {
  formatActionStep(*this, [this] { applyLinePrefix(QStringLiteral("- ")); });
}
void NativeTextViewCoordinator::didMarkdownOrderedList(QObject*) {
  formatActionStep(*this, [this] { applyLinePrefix(QStringLiteral("1. ")); });
}
void NativeTextViewCoordinator::didMarkdownBlockquote(QObject*) {
  formatActionStep(*this, [this] { toggleQuotePrefix(); });
}
void NativeTextViewCoordinator::didMarkdownLink(QObject*) {
  // The empty URL is also what a bus request without a string "url" passes on.
  formatActionStep(*this, [this] { insertLink(QString()); });
}
void NativeTextViewCoordinator::didMarkdownCodeBlock(QObject*) {
  formatActionStep(*this, [this] { insertCodeBlock(); });
}
void NativeTextViewCoordinator::didMarkdownHorizontalRule(QObject*) {
  formatActionStep(*this, [this] { insertHorizontalRule(); });
}
void NativeTextViewCoordinator::didMarkdownImage(QObject*) {
  formatActionStep(*this, [this] { insertImage(QString()); });
}

// --- Bus requests

void NativeTextViewCoordinator::handleBoldNotification(const Notification&) { didMarkdownBold(nullptr); }
// The null sender is harmless here, as the toggle, list, quote and block actions ignore theirs.
// Heading, link and image requests carry a value and have handlers of their own below.
void NativeTextViewCoordinator::handleItalicNotification(const Notification&) { didMarkdownItalic(nullptr); }
void NativeTextViewCoordinator::handleHighlightNotification(const Notification&) { didMarkdownHighlight(nullptr); }
void NativeTextViewCoordinator::handleStrikethroughNotification(const Notification&) {
  didMarkdownStrikethrough(nullptr);
}
void NativeTextViewCoordinator::handleInlineCodeNotification(const Notification&) { didMarkdownInlineCode(nullptr); }
void NativeTextViewCoordinator::handleBlockquoteNotification(const Notification&) { didMarkdownBlockquote(nullptr); }
void NativeTextViewCoordinator::handleUnorderedListNotification(const Notification&) {
  didMarkdownUnorderedList(nullptr);
}
void NativeTextViewCoordinator::handleOrderedListNotification(const Notification&) { didMarkdownOrderedList(nullptr); }
void NativeTextViewCoordinator::handleCodeBlockNotification(const Notification&) { didMarkdownCodeBlock(nullptr); }
void NativeTextViewCoordinator::handleHorizontalRuleNotification(const Notification&) {
  didMarkdownHorizontalRule(nullptr);
}

void NativeTextViewCoordinator::handleHeadingNotification(const Notification& notification) {
  const std::optional<int> level = formatActionLevel(notification);
  // A request without an integer level is dropped before any undo break or edit. Going through
  // didMarkdownHeading with a null sender would turn it into level 0 instead.
  if (!level) return;
  formatActionStep(*this, [this, level] { applyHeadingLevel(*level); });
}

void NativeTextViewCoordinator::handleLinkNotification(const Notification& notification) {
  const QString url = formatActionURL(notification);
  // Capturing the local by reference works because formatActionStep runs the lambda before it
  // returns and doesn't keep it.
  formatActionStep(*this, [this, &url] { insertLink(url); });
}

void NativeTextViewCoordinator::handleImageNotification(const Notification& notification) {
  const QString url = formatActionURL(notification);
  formatActionStep(*this, [this, &url] { insertImage(url); });
}

// --- Context menu

QMenu* NativeTextViewCoordinator::menuForEvent(platform::TextView* view, QMenu* menu,
                                               const platform::MouseEventInfo& event, qsizetype index) {
  if (menu) {
    // actions() returns a list of its own, so removing an item from the menu doesn't disturb this
    // loop. The first match ends it, and a second such item would stay.
    for (QAction* item : menu->actions()) {
      const QMenu* submenu = item->menu();
      // Recognises the font submenu by the object name of an action inside it, so it is found even
      // when its title isn't "Font".
      const bool fontPanel =
          submenu && std::any_of(submenu->actions().cbegin(), submenu->actions().cend(),
                                 [](const QAction* inner) { return inner->objectName() == u"orderFrontFontPanel"; });
      if (item->text() == u"Font" || fontPanel) {
        menu->removeAction(item);
        break;
      }
    }
  }
  // Without a view the menu goes back with only the font item taken out: the host hook isn't
  // called and lastContextMenuIndex keeps its former value.
  if (!view) return menu;
  // The host may return a different menu, which replaces the one passed in. It runs after the font
  // removal, so a font item it adds survives, and before the link items, so those go into the menu
  // it returned.
  if (onBuildContextMenu) menu = onBuildContextMenu(menu, view->selectedRange());
  // The table lookup applies only to the coordinator's own text view. When it finds a character,
  // that index replaces the caller's; otherwise the caller's stands.
  if (auto* editor = qobject_cast<NativeTextView*>(view); editor && editor == textView()) {
    if (const std::optional<qsizetype> inTable = tableCharacterIndex(*editor, event)) index = *inTable;
  }
  // Stored after the table correction, so the remembered index is the same one the link items are
  // built for.
  lastContextMenuIndex = index;
  addLinkMenuItems(menu, index, view);
  return menu;
}

}  // namespace nv
