// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The link the user followed, as handed to the host: a wiki link (its target
// as written, or the identifier the editor stores for it), a Markdown link
// (its destination exactly as written) or a plugin's inline command.
#include <QString>
#include <utility>

namespace nv {

struct MarkdownLinkReference {
  enum class Kind { wiki, markdown, inlineCommand };
  Kind kind = Kind::wiki;
  QString value;

  static MarkdownLinkReference wiki(QString target) { return {Kind::wiki, std::move(target)}; }
  static MarkdownLinkReference markdown(QString destination) { return {Kind::markdown, std::move(destination)}; }
  static MarkdownLinkReference inlineCommand(QString command) { return {Kind::inlineCommand, std::move(command)}; }
  friend bool operator==(const MarkdownLinkReference&, const MarkdownLinkReference&) = default;
};

}  // namespace nv
