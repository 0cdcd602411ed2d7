// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/html/paste/HTMLNode.h"

#include <utility>

namespace nv::htmlpaste {

namespace {

// Detaches every descendant into a flat work list before it is freed, so no
// node is ever destroyed while it still owns children.
void releaseIteratively(Node::List& children) {
  Node::List pending = std::move(children);
  children.clear();
  while (!pending.empty()) {
    std::unique_ptr<Node> node = std::move(pending.back());
    pending.pop_back();
    for (auto& child : node->children) pending.push_back(std::move(child));
    node->children.clear();
  }
}

}  // namespace

Node::Node(QString name, QHash<QString, QString> attrs, List children, QString text)
    : name(std::move(name)), attrs(std::move(attrs)), children(std::move(children)), text(std::move(text)) {}

Node& Node::operator=(Node&& other) noexcept {
  if (this != &other) {
    releaseIteratively(children);
    name = std::move(other.name);
    attrs = std::move(other.attrs);
    children = std::move(other.children);
    text = std::move(other.text);
  }
  return *this;
}

Node::~Node() {
  if (!children.empty()) releaseIteratively(children);
}

}  // namespace nv::htmlpaste
