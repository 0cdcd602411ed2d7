// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the editor offers while a completion trigger is typed, for the host's
// list: the completions whose trigger starts with what was typed, in trigger
// order, the selected one, and where the typed trigger lies in the view.
// Up and Down move the selection, Tab and Return insert the selected one,
// Escape closes the offer; `accept` inserts the one at an index (a click).
#include <QList>
#include <QRectF>
#include <QString>
#include <functional>

#include "MarkdownEngine/configuration/MarkdownCompletion.h"

namespace nv {

struct CompletionOffer {
  struct Item {
    QString trigger;
    MarkdownCompletion completion;
  };
  QList<Item> items;
  qsizetype selection = 0;
  QRectF rect;  // view coordinates
  std::function<void(qsizetype index)> accept;
};

}  // namespace nv
