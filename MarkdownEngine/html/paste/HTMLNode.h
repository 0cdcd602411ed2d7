// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A node of the tree that the HTML reader builds from pasted HTML: an element
// (lower-case tag name, attributes, children) or a text node (empty name).
#include <QHash>
#include <QString>
#include <memory>
#include <vector>

namespace nv::htmlpaste {

struct Node {
  using List = std::vector<std::unique_ptr<Node>>;

  QString name;                   // "" for text, "#root" for the root
  QHash<QString, QString> attrs;  // lower-case names, decoded values
  List children;                  // document order; empty for text
  QString text;                   // decoded text of a text node

  Node() = default;
  Node(QString name, QHash<QString, QString> attrs, List children, QString text);
  Node(Node&& other) noexcept = default;
  Node& operator=(Node&& other) noexcept;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  // Frees the subtree without recursion, so a deep tree cannot exhaust the stack.
  ~Node();

  bool isText() const { return name.isEmpty(); }
  // The attribute's value, or "" when absent.
  QString attr(const QString& key) const { return attrs.value(key); }
};

}  // namespace nv::htmlpaste
