// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the HTML renderer asks of its caller: code blocks, math, image
// sources, unavailable images, link and wiki-link destinations. Every hook
// starts absent; an absent hook counts as one that answered nothing, except
// that links then keep their own destination and unavailable images their
// ordinary element. A task item's class, when given, goes on its "<li>".
#include <QString>
#include <functional>
#include <optional>

namespace nv {

struct MarkdownHTMLHooks {
  // code, language → the block's whole HTML
  std::function<std::optional<QString>(const QString&, const std::optional<QString>&)> codeBlock;
  // TeX, isBlock → the node's whole HTML
  std::function<std::optional<QString>(const QString&, bool)> math;
  // source → the new source
  std::function<std::optional<QString>(const QString&)> imageSource;
  // text → the node's whole HTML
  std::function<QString(const QString&)> unavailableImage;
  // destination → the new destination; nothing drops the anchor
  std::function<std::optional<QString>(const QString&)> linkDestination;
  // target → the href; nothing writes the name alone
  std::function<std::optional<QString>(const QString&)> wikiLinkDestination;
  // the class of the "<li>" of an item with a checkbox; none writes "<li>"
  std::optional<QString> taskItemClass;

  MarkdownHTMLHooks() = default;
  MarkdownHTMLHooks(decltype(codeBlock) codeBlock, decltype(math) math, decltype(imageSource) imageSource,
                    decltype(linkDestination) linkDestination, decltype(unavailableImage) unavailableImage,
                    decltype(wikiLinkDestination) wikiLinkDestination)
      : codeBlock(std::move(codeBlock)),
        math(std::move(math)),
        imageSource(std::move(imageSource)),
        unavailableImage(std::move(unavailableImage)),
        linkDestination(std::move(linkDestination)),
        wikiLinkDestination(std::move(wikiLinkDestination)) {}
};

}  // namespace nv
