// SPDX-License-Identifier: GPL-3.0-or-later
// The text view's context menu: the platform's items with the editor's in
// front, the table's commands for a click on a table picture and "Copy
// Code" for a click in a code block.
#include <QAction>
#include <QMenu>

#include "MarkdownEngine/tables/TableHitMap.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "MarkdownEngine/view/NativeTextViewCoordinating.h"
#include "MarkdownEngine/view/WideTableOverlay.h"
#include "Platform/text/TextUtil.h"
#include "Platform/textview/TextViewFrame.h"

namespace nv {

std::optional<qsizetype> NativeTextView::tableSourceLocation(const platform::MouseEventInfo& event) const {
  if (WideTableImageView* overlay = wideTableOverlay(event))
    return overlay->sourceLocation(overlay->convertPointFrom(event.location, frameView()), false);
  const std::optional<TablePointHit> hit = renderedTableAtPoint(event.location, false);
  if (!hit) return std::nullopt;
  const qsizetype lineStart = platform::textutil::lineRange(string(), platform::Range(hit->anchor, 0)).location;
  const std::optional<TableHitMap::Spot> spot = hit->map->spotNearest(hit->point);
  return lineStart + (spot ? spot->source : 0);
}

QMenu* NativeTextView::menuForEvent(const platform::MouseEventInfo& event) {
  const std::optional<qsizetype> tableLocation = tableSourceLocation(event);
  QMenu* menu = platform::TextView::menuForEvent(event);
  if (!menu) return nullptr;
  auto* coordinator = dynamic_cast<NativeTextViewCoordinating*>(delegate());
  if (!tableLocation) {
    if (!coordinator) return menu;
    const qsizetype index = characterIndexForInsertionAtPoint(event.location);
    if (QAction* copyCode = coordinator->copyCodeMenuItem(index, menu)) {
      QAction* first = menu->actions().value(0);
      menu->insertAction(first, copyCode);
      menu->insertSeparator(first);
    }
    return menu;
  }
  // A click inside a selection that starts in a rendered table keeps it.
  const platform::Range selection = selectedRange();
  const qsizetype location = *tableLocation;
  const std::optional<MarkdownToken> token = selection.location <= location && location < selection.end()
                                                 ? cachedTableToken(selection.location)
                                                 : std::nullopt;
  if (!token || !renderedTable(*token)) setSelectedRange(platform::Range(location, 0));
  if (!coordinator) return menu;
  QMenu* tableMenu = coordinator->tableMenuForSelection();
  if (!tableMenu) return menu;
  // The table menu's submenus and items live as long as the context menu.
  tableMenu->setParent(menu, tableMenu->windowFlags());
  const QList<QAction*> items = tableMenu->actions();
  QAction* first = menu->actions().value(0);
  for (QAction* item : items) {
    tableMenu->removeAction(item);
    menu->insertAction(first, item);
  }
  menu->insertSeparator(first);
  return menu;
}

}  // namespace nv
