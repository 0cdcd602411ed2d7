// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/services/EditorServices.h"

#include <QFontDatabase>

#include "Platform/text/Uuid.h"

namespace nv {

EmbeddedImageRequest providerRequest(const ImageEmbedReference& embed) {
  // An embed without a node identifier sends no id at all, not an empty string.
  return {embed.name, embed.nodeID ? std::optional<QString>(uuidString(*embed.nodeID)) : std::nullopt,
          embed.requestedWidth};
}

QFont PlainTextSyntaxHighlighter::codeFont(double size) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  // Zero or a negative size leaves the system font's own size, since Qt takes only point sizes
  // above zero.
  if (size > 0) font.setPointSizeF(size);
  font.setWeight(QFont::Normal);
  return font;
}

platform::Color PlainTextSyntaxHighlighter::backgroundColor() {
  return platform::Color::system(platform::SystemColor::textBackgroundColor).withAlphaComponent(0);
}

const MarkdownEditorBus& MarkdownEditorBus::defaults() {
  // Value-built with no name set, so an editor on this bus observes and posts nothing.
  static const MarkdownEditorBus bus;
  return bus;
}

// Parameters share the members' names: inside the parentheses the parameter is meant, and after
// the moves it is spent.
MarkdownEditorServices::MarkdownEditorServices(std::shared_ptr<WikiLinkResolver> wikiLinks,
                                               std::shared_ptr<EmbeddedImageProvider> images,
                                               std::shared_ptr<SyntaxHighlighter> syntaxHighlighter,
                                               std::shared_ptr<LatexRenderer> latex,
                                               std::shared_ptr<DiagramImageRenderer> diagrams, MarkdownEditorBus bus)
    : wikiLinks(std::move(wikiLinks)),
      images(std::move(images)),
      syntaxHighlighter(std::move(syntaxHighlighter)),
      latex(std::move(latex)),
      diagrams(std::move(diagrams)),
      bus(std::move(bus)) {}

MarkdownEditorServices MarkdownEditorServices::defaults() {
  static const MarkdownEditorServices services(
      std::make_shared<NoOpWikiLinkResolver>(), std::make_shared<NoOpEmbeddedImageProvider>(),
      std::make_shared<PlainTextSyntaxHighlighter>(), std::make_shared<NoOpLatexRenderer>(),
      std::make_shared<NoOpDiagramImageRenderer>(), MarkdownEditorBus::defaults());
  // The copy shares the service objects through their pointers, but replacing a pointer or a bus
  // name in it leaves the defaults untouched.
  return services;
}

}  // namespace nv
