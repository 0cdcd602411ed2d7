// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A token-pass context for a text: DejaVu Sans 16 with a 0.1 pt marker font,
// the default configuration, the text's tokens and its code tokens.
#include "MarkdownEngine/styling/AttributeKeys.h"
#include "MarkdownEngine/styling/MarkdownStyler.h"
#include "MarkdownEngine/syntax/tokens/MarkdownTokenizer.h"

namespace nv::test {

inline MarkdownStyler::StylingContext pictureStylingContext(const QString& text) {
  MarkdownStyler::StylingContext context;
  context.nsText = text;
  context.baseFont = QFont(QStringLiteral("DejaVu Sans"));
  context.baseFont.setPointSizeF(16);
  context.latexMarkerFont = QFont(QStringLiteral("DejaVu Sans"));
  context.latexMarkerFont.setPointSizeF(0.1);
  const auto& configuration = context.configuration;
  const ExtensionRegistry registry(configuration.extensions,
                                   DirectiveRegistry(configuration.directives, configuration.directiveSettings));
  context.tokens = MarkdownTokenizer::tokens(text, registry);
  for (auto token = context.tokens.begin(); token != context.tokens.end(); ++token) {
    const auto tag = token.kind().tag();
    if (tag == MarkdownTokenKind::Tag::codeBlock || tag == MarkdownTokenKind::Tag::inlineCode)
      context.codeTokens.append(token.index(), *token);
  }
  return context;
}

// Marks every token active, as when the caret stands in all of them.
inline void activateAllTokens(MarkdownStyler::StylingContext& context) {
  for (qsizetype i = 0; i < qsizetype(context.tokens.size()); ++i) context.activeTokenIndices.insert(i);
}

// The first run carrying a rendered picture, or none.
inline const AttributeRun* renderedPictureRun(const AttributeRuns& runs) {
  for (const AttributeRun& run : runs)
    if (attr::latexRenderedImageIn(run.attributes)) return &run;
  return nullptr;
}

}  // namespace nv::test
