#pragma once
// The counts of a whole document, as the host shows them: its text without
// the markup its tokens hide. Made on the statistics queue, and beside a long
// note's background parse (ParsePrefetch's companion) so that they are ready
// with its first screen.
#include <memory>

#include "MarkdownEngine/commands/MarkdownTextStatistics.h"

namespace nv {

class DocumentParseState;
class MarkdownTokens;

namespace parsestatistics {

MarkdownTextStatistics countDocument(const QString& text, const MarkdownTokens& tokens);

// The counts of a finished parse's text, as a MarkdownTextStatistics; null
// for an invalid state.
std::shared_ptr<const void> countParse(const DocumentParseState& state);

}  // namespace parsestatistics

}  // namespace nv
