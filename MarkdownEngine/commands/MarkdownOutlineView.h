// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The embeddable outline list: a plain value with the items to show, the
// current heading, the colours, the document's identity and the callbacks
// that answer the reader's choice. The host calls makeCoordinator() once,
// makeNSView() once (it answers the widget to put in a layout) and
// updateNSView() after every change of its state; what lasts between calls
// (the collapsed branches, the rows) lives in the controller. Main thread only.
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "MarkdownEngine/commands/MarkdownOutline.h"
#include "MarkdownEngine/commands/MarkdownOutlineStyle.h"

class QWidget;

namespace nv {

struct MarkdownOutlineView {
  class Controller;
  // What makeNSView and updateNSView are given: the controller made before.
  struct Context {
    Controller* controller = nullptr;
  };

  QList<MarkdownOutlineItem> items;
  std::optional<int> current;  // id of the current heading
  std::optional<MarkdownOutlineStyle> style;
  std::optional<QString> documentID;
  // A selection moved with the keyboard; without it such moves call onSelect.
  std::function<void(int id)> onKeyboardSelect;
  // A row clicked, or activated with Return or the keypad Enter.
  std::function<void(int id)> onSelect;

  std::unique_ptr<Controller> makeCoordinator() const;
  // The controller's list, for the caller to own (usually through a layout).
  QWidget* makeNSView(const Context& context) const;
  void updateNSView(QWidget* view, const Context& context) const;
};

}  // namespace nv
