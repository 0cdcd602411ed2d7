// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the owner of a text view hears and decides. Every method is optional:
// the defaults allow everything and handle nothing.
#include <optional>

#include "Platform/text/AttributeDict.h"
#include "Platform/text/Range.h"
#include "Platform/textview/TextViewTypes.h"

class QMenu;

namespace nv::platform {

class TextView;
class UndoManager;

class TextViewDelegate {
 public:
  virtual ~TextViewDelegate() = default;

  // The undo manager the view registers with; none: the view's own.
  virtual UndoManager* undoManagerForTextView(TextView* /*view*/) { return nullptr; }
  // The typing attributes the view takes after a selection change.
  virtual AttributeDict shouldChangeTypingAttributes(TextView* /*view*/, const AttributeDict& /*old*/,
                                                     const AttributeDict& proposed) {
    return proposed;
  }
  // Announced before every change; false refuses it. A missing replacement
  // announces an attribute change.
  virtual bool shouldChangeText(TextView* /*view*/, Range /*range*/, const std::optional<QString>& /*text*/) {
    return true;
  }
  virtual void textDidChange(TextView* /*view*/) {}
  virtual void textViewDidChangeSelection(TextView* /*view*/) {}
  // True: handled, the view does nothing more.
  virtual bool doCommand(TextView* /*view*/, Command /*command*/) { return false; }
  // True: handled; false: the view opens the link itself.
  virtual bool clickedOnLink(TextView* /*view*/, const AttrValue& /*link*/, qsizetype /*index*/) { return false; }
  // The menu to show for a context click at `index`; answer `menu`, another menu or none.
  virtual QMenu* menuForEvent(TextView* /*view*/, QMenu* menu, const MouseEventInfo& /*event*/, qsizetype /*index*/) {
    return menu;
  }
  // Rewrite sessions; the view never starts one by itself.
  virtual void writingToolsWillBegin(TextView* /*view*/) {}
  virtual void writingToolsDidEnd(TextView* /*view*/) {}
  virtual QList<Range> writingToolsIgnoredRanges(TextView* /*view*/, Range /*enclosing*/) { return {}; }
};

}  // namespace nv::platform
