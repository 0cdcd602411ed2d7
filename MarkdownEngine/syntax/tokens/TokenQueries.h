// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Read-only questions about a token list: whether a range lies in code, math
// or a link, how many code fences a text holds, which tokens a range can
// touch, the paragraph a token stands alone in, a code block's info string,
// and which tokens show their markers for a selection. Tokens come in the
// tokenizer's order, grouped by block.
#include <QString>
#include <QStringView>
#include <optional>
#include <utility>

#include "MarkdownEngine/syntax/extensions/ExtensionRegistry.h"
#include "MarkdownEngine/syntax/model/Block.h"
#include "MarkdownEngine/syntax/model/MarkdownTokens.h"
#include "Platform/text/Range.h"

namespace nv {

// A non-empty range must overlap some token; an empty one must lie in a
// token, its end included.
bool tokensIntersect(platform::Range range, const MarkdownTokens& tokens);
// Whether `range` meets a code block or an inline code span of `text`.
bool rangeIsInCode(platform::Range range, const QString& text, const ExtensionRegistry& registry);
// Whether `location` lies in display or inline math of `text`, ends included.
bool locationIsInMath(qsizetype location, const QString& text, const ExtensionRegistry& registry);
// Whether `location` lies in some token, its end included.
bool tokensContain(qsizetype location, const MarkdownTokens& tokens);
// The first token starting at or after `location`; the count when none does.
qsizetype firstTokenIndex(qsizetype location, const MarkdownTokens& tokens);
// The half-open interval of token indices that `range` can touch: the tokens
// of the blocks from the one before the range's start to the one at its end.
std::pair<qsizetype, qsizetype> tokenWindow(platform::Range range, const MarkdownTokens& tokens, const Blocks& blocks);
std::pair<qsizetype, qsizetype> tokenWindow(platform::Range range, const MarkdownTokens& tokens,
                                            const BlockList& blocks);
// In code or math (ends included) or in a link, wiki link or embed (end excluded).
bool locationIsInCodeOrLink(qsizetype location, const MarkdownTokens& tokens, const Blocks& blocks);
bool locationIsInCodeOrLink(qsizetype location, const MarkdownTokens& tokens, const BlockList& blocks);
// Non-overlapping "```" from the left.
qsizetype countCodeFences(QStringView text);
// The "```" in the backtick runs around `range`, widened over the backticks
// just before and after it.
qsizetype countCodeFencesAround(platform::Range range, QStringView text);
// The paragraph around `token` when nothing but whitespace shares it.
std::optional<platform::Range> standaloneParagraphRange(const MarkdownToken& token, QStringView text);
// The trimmed text after a code block's opening backticks, when not empty.
std::optional<QString> codeBlockInfoString(const MarkdownToken& token, QStringView text);

}  // namespace nv
