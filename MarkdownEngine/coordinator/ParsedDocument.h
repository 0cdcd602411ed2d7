// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One immutable parse of the editor's text, shared by every caller of one
// text state: the tokens and blocks are read-only views over one shared
// table (O(1) to copy), with the token lists by kind that styling and
// commands read. Indices are into `tokens`.
#include <vector>

#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/styling/MarkdownStyler.h"
#include "MarkdownEngine/syntax/model/ChunkedTokenList.h"
#include "MarkdownEngine/syntax/model/MarkdownTokens.h"

namespace nv {

struct NativeTextViewCoordinator::ParsedDocument {
  MarkdownTokens tokens;
  BlockList blocks;
  ChunkedTokenList codeTokens;  // code blocks and inline code, with their indices
  TokenList latexTokens;
  TokenList blockLatexTokens;
  TokenList wikiLinkTokens;
  TokenList imageEmbedTokens;
  TokenList tableTokens;
  TokenList highlightTokens;  // plain and coloured highlights, by start
  ChunkedTokenList codeBlockTokensWithIndices;
  MarkdownStyler::ClassifiedStyleTokens classified;
  // The index in `tokens` of each entry of the lists above without one, so
  // that the next parse can carry them over.
  struct TokenIndices {
    std::vector<qsizetype> latex, blockLatex, wikiLink, imageEmbed, table, highlight;
  };
  TokenIndices indices;
  quint64 version = 0;
};

// Hands the languages the fenced code blocks of `parsed` name, each once,
// to `highlighter` ahead of their first highlight.
void prepareCodeLanguages(const NativeTextViewCoordinator::ParsedDocument& parsed, QStringView text,
                          SyntaxHighlighter& highlighter);

}  // namespace nv
