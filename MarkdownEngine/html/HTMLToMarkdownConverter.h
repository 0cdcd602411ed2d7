#pragma once
// Turns pasted HTML into Markdown source: the reader builds a node tree, the
// writer writes it out in the editor's dialect. Never fails on any input.
#include <QString>
#include <QStringView>
#include <optional>

#include "MarkdownEngine/html/HTMLReader.h"
#include "MarkdownEngine/html/MarkdownWriter.h"

namespace nv::HTMLToMarkdownConverter {

// The Markdown of `html`, trimmed; nothing when it holds no tag or writes no
// Markdown.
std::optional<QString> convert(QStringView html);

// True when some "mark" element carries "data-norvel-highlight" naming one of
// the highlight colours exactly.
bool containsColoredHighlight(QStringView html);

}  // namespace nv::HTMLToMarkdownConverter
