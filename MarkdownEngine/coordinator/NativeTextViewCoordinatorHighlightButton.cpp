// SPDX-License-Identifier: GPL-3.0-or-later
// What the highlight colour button asks of the coordinator: the highlights
// of the current parse, the highlight at the selection and a recolouring
// through the format commands.
#include "MarkdownEngine/commands/MarkdownFormatCommand.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/coordinator/ParsedDocument.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/text/TextStorage.h"

namespace nv {

const NativeTextViewCoordinator::ParsedDocument* NativeTextViewCoordinator::currentParsedDocument() const {
  const NativeTextView* view = textView();
  if (!view || !cachedParsedDocument || cachedParseGeneration != parseGeneration ||
      cachedParsedLength != view->textStorage().length())
    return nullptr;
  return cachedParsedDocument.get();
}

const QList<MarkdownToken>* NativeTextViewCoordinator::currentHighlightTokens() const {
  const ParsedDocument* parsed = currentParsedDocument();
  return parsed ? &parsed->highlightTokens : nullptr;
}

std::optional<MarkdownToken> NativeTextViewCoordinator::highlightTokenForSelection(platform::Range selection,
                                                                                   const QString& text) {
  return highlightToken(text, selection);
}

void NativeTextViewCoordinator::chooseHighlightColor(std::optional<MarkdownHighlightColor> color) {
  applyFormatCommand(MarkdownFormatCommand::setHighlightColor(color));
}

}  // namespace nv
