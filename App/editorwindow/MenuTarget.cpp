// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/editorwindow/MenuTarget.h"

#include <QAction>

namespace nv {

// Reads the sender's data as an index into the actions; missing or non-numeric data and empty
// functions are ignored.
void MenuTarget::run(const QAction* sender) const {
  if (!sender) return;
  bool ok = false;
  const int tag = sender->data().toInt(&ok);
  if (!ok || tag < 0 || size_t(tag) >= actions.size() || !actions[size_t(tag)]) return;
  actions[size_t(tag)]();
}

}  // namespace nv
