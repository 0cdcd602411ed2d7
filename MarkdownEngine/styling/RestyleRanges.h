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

#include "Platform/text/ParagraphStyle.h"
#include "Platform/text/Range.h"

namespace nv {
class BlockList;
class LayoutBridge;
class MarkdownTokens;
struct MarkdownEditorConfiguration;
namespace platform {
class TextView;
}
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

}  // namespace nv
