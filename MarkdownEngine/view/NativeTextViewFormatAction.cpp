// SPDX-License-Identifier: GPL-3.0-or-later
// The formatting action of the host's menus: the focused editor takes it,
// and an editable one hands it to its coordinator.
#include "MarkdownEngine/view/NativeTextView.h"
#include "MarkdownEngine/view/NativeTextViewCoordinating.h"

namespace nv {

namespace {

bool isFormatAction(const QString& action) { return action == u"applyMarkdownFormat"; }

}  // namespace

bool NativeTextView::respondsToAction(const QString& action) const {
  return isFormatAction(action) || platform::TextView::respondsToAction(action);
}

void NativeTextView::performAction(const QString& action, QObject* sender) {
  if (!isFormatAction(action)) {
    platform::TextView::performAction(action, sender);
    return;
  }
  if (!isEditable()) return;
  if (auto* coordinator = dynamic_cast<NativeTextViewCoordinating*>(delegate()))
    coordinator->applyMarkdownFormat(sender);
}

bool NativeTextView::validateAction(const QString& action) const {
  if (!isFormatAction(action)) return platform::TextView::validateAction(action);
  return isEditable() && dynamic_cast<NativeTextViewCoordinating*>(delegate()) != nullptr;
}

}  // namespace nv
