// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/commands/MarkdownOutlineView.h"

#include "MarkdownEngine/commands/MarkdownOutlineViewController.h"

namespace nv {

// Connects the outline's values to a controller: the coordinator is that controller, the widget
// shown is its table view, and each update hands it the current items, style and callbacks.
std::unique_ptr<MarkdownOutlineView::Controller> MarkdownOutlineView::makeCoordinator() const {
  return std::make_unique<Controller>();
}

QWidget* MarkdownOutlineView::makeNSView(const Context& context) const {
  // Null when the context has no controller.
  return context.controller ? context.controller->tableView() : nullptr;
}

void MarkdownOutlineView::updateNSView(QWidget*, const Context& context) const {
  if (!context.controller) return;
  context.controller->update(items, current, style, documentID, onKeyboardSelect, onSelect);
}

}  // namespace nv
