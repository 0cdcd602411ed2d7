// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A compact form of a reader tree for assertions: text nodes quoted, elements
// as name(children), siblings separated by spaces; the root is left out.
#include <QString>
#include <QStringList>

#include "MarkdownEngine/html/paste/HTMLNode.h"

namespace nv::htmlpaste::testing {

inline QString describe(const Node::List& nodes);

inline QString describe(const Node& node) {
  if (node.isText() && node.children.empty()) return u'"' + node.text + u'"';
  return node.name + u'(' + describe(node.children) + u')';
}

inline QString describe(const Node::List& nodes) {
  QStringList parts;
  for (const auto& node : nodes) parts << describe(*node);
  return parts.join(u' ');
}

}  // namespace nv::htmlpaste::testing
