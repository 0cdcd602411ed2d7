// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The incremental restyle: after an edit or a caret move, rebuilds the
// syntax tree of the blocks meeting the given ranges, runs every styling
// pass and writes the runs into the view's text storage in one editing
// batch, changing attributes only inside the ranges.
#include <QFont>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "MarkdownEngine/styling/AttributeRun.h"
#include "Platform/text/ParagraphStyle.h"
#include "Platform/text/Range.h"

namespace nv {
class BlockList;
class LayoutBridge;
class MarkdownTokens;
struct MarkdownEditorConfiguration;
namespace platform {
class TextStorage;
class TextView;
}  // namespace platform
namespace MarkdownStyler {
struct ClassifiedStyleTokens;
}

// `font` and `paragraphStyle` come from baseParagraphStyle; `caret` is -1
// and `selection` absent when the view is not editable. Tokens, classified
// lists and blocks of the current parse are reused when given, else the
// text is parsed. `text` stands in for the view's string when given. With
// `tablesOnly` only the table pass runs, and the result is the ranges of the
// runs that carry a scrollable block's source number; otherwise it is empty.
std::vector<platform::Range> restyleRanges(
    platform::TextView& textView, const std::shared_ptr<LayoutBridge>& layoutBridge,
    const std::vector<platform::Range>& ranges, const QFont& font, const platform::ParagraphStyle& paragraphStyle,
    qsizetype caret, std::optional<platform::Range> selection, const QSet<qsizetype>& activeTokenIndices,
    const std::function<std::optional<QString>(platform::Range)>& wikiLinkIDProvider, const MarkdownTokens* tokens,
    const MarkdownStyler::ClassifiedStyleTokens* classified, const BlockList* blocks,
    const MarkdownEditorConfiguration& configuration, const std::optional<QString>& text = std::nullopt,
    bool tablesOnly = false);

// The runs of every styling pass over `text`, for the blocks meeting `scope`
// (absent: the whole text); the same setup as restyleRanges.
AttributeRuns stylingRuns(const QString& text, const std::optional<std::vector<platform::Range>>& scope,
                          const QFont& font, qsizetype caret, std::optional<platform::Range> selection,
                          const QSet<qsizetype>& activeTokenIndices,
                          const std::function<std::optional<QString>(platform::Range)>& wikiLinkIDProvider,
                          const std::shared_ptr<LayoutBridge>& layoutBridge, const MarkdownTokens* tokens,
                          const MarkdownStyler::ClassifiedStyleTokens* classified, const BlockList* blocks,
                          const MarkdownEditorConfiguration& configuration, bool tablesOnly = false);

// The spelling reset of a restyle: the ranges of runs asking for no spelling
// marks are collected into `spelling` and their marks taken off the rendering;
// then, inside the editing batch, their stored marks are set to none.
void clearSpellingMarksInRendering(const AttributeRuns& runs, const std::shared_ptr<LayoutBridge>& layoutBridge,
                                   std::vector<platform::Range>& spelling);
void clearSpellingMarksInStorage(const std::vector<platform::Range>& spelling, platform::TextStorage& storage);

}  // namespace nv
